/*
 * Each exchange serialises the request into one frame, posts it to the same fixed path and returns
 * what a holder local to the call collected, so calls share no state here; they differ in endpoint
 * and in the TLS context.
 */
#include "services/login_exchange.h"

#include <string>

#include "tecore/transport/http_client.h"
#include "tecore/transport/service_settings.h"
#include "tecore/zrp/frame.h"

namespace TeCore::Svc {
namespace {

constexpr char kPath[] = "/zrp/msg/";

std::string frame_of(const Zrp::ZRPMsg& request) {
  std::string frame;
  Zrp::write_frame(request, frame);
  return frame;
}

}  // namespace

boost::shared_ptr<Zrp::ZRPMsg> exchange_plain(const Zrp::ZRPMsg& request) {
  reply_holder reply;
  post_request(request_endpoint(kPath, frame_of(request)), reply);
  return reply.message();
}

boost::shared_ptr<Zrp::ZRPMsg> exchange_tls(boost::asio::ssl::context& tls, const Zrp::ZRPMsg& request) {
  // One snapshot supplies both host and port, so the two always belong together.
  const service_settings settings = current_service_settings();
  reply_holder reply;
  post_request_ssl(tls, request_endpoint(settings.host, settings.tls_port, kPath, frame_of(request)), reply);
  return reply.message();
}

}  // namespace TeCore::Svc
