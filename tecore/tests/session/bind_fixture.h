#pragma once
// A session manager whose bind goes over the real transport to the service
// simulator, and the frames the simulator answers the bind with.

#include <chrono>
#include <sstream>
#include <string>

#include "devservice/service.h"
#include "session_fixture.h"
#include "tecore/session/bind_exchange.h"
#include "tecore/transport/service_settings.h"
#include "tecore/zrp/commands.h"
#include "tecore/zrp/pack.h"

namespace TeCore::Svc::testing {

// An incoming frame: Cmd, transaction number, body length, body.
inline std::string reply_frame(int cmd, unsigned trans_id, const std::string& body) {
  std::ostringstream out;
  pack::pack_uint16(out, static_cast<std::uint16_t>(cmd));
  pack::pack_uint32(out, trans_id);
  pack::pack_uint32(out, static_cast<std::uint32_t>(body.size()));
  out << body;
  return out.str();
}

inline std::string bind_body(int code) {
  std::ostringstream out;
  pack::pack_uint8(out, static_cast<std::uint8_t>(code));
  return out.str();
}

class BindTest : public SessionTest {
 protected:
  BindTest() {
    service_settings settings;
    settings.host = "127.0.0.1";
    settings.zrp_port = std::to_string(service_.zrp_port());
    settings.connect_timeout = std::chrono::seconds(5);
    settings.exchange_timeout = std::chrono::seconds(5);
    set_service_settings(settings);
    session_hooks hooks = recording_hooks();
    hooks.send_bind = [this](unsigned trans_id) {
      log_.add("bind");
      return send_bind_over_transport(trans_id);
    };
    session_.set_hooks(hooks);
  }

  kilvo::dev::Service service_;
};

}  // namespace TeCore::Svc::testing
