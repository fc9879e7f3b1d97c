/*
 * Sends one bind request and waits for its reply; a network failure and a reply of another type
 * both come back as nullopt, while other exceptions pass to the caller.
 */
#include "tecore/session/bind_exchange.h"

#include <string>

#include "tecore/transport/http_client.h"
#include "tecore/zrp/frame.h"
#include "tecore/zrp/session_requests.h"

namespace TeCore::Svc {

std::optional<Zrp::ZRPBindResponse> send_bind_over_transport(unsigned trans_id) {
  Zrp::ZRPBindReq request;
  request.trans_id = trans_id;
  std::string frame;
  Zrp::write_frame(request, frame);
  reply_holder reply;
  try {
    post_request(request_endpoint("/zrp/msg/", frame), reply);
  } catch (const network_exception&) {
    return std::nullopt;
  }
  // The cast also gives null for a null message.
  const auto* bound = dynamic_cast<const Zrp::ZRPBindResponse*>(reply.message().get());
  if (!bound) return std::nullopt;
  return *bound;
}

}  // namespace TeCore::Svc
