#pragma once
// What the exit programs share: the service simulator as the core's service,
// and a bind that succeeds.

#include <chrono>
#include <string>

#include "devservice/service.h"
#include "tecore/transport/service_settings.h"

namespace lifecycle_programs {

// A bind reply (Cmd 4102) with code 0: bound.
inline kilvo::dev::Reply bound() {
  return kilvo::dev::Reply::octets(std::string("\x06\x10\0\0\0\0\1\0\0\0\0", 11));
}

inline void point_at(const kilvo::dev::Service& service) {
  TeCore::service_settings settings;
  settings.host = "127.0.0.1";
  settings.zrp_port = std::to_string(service.zrp_port());
  settings.query_port = std::to_string(service.query_port());
  TeCore::set_service_settings(settings);
}

// Waits until a request with `command` has reached the simulator.
inline bool command_arrived(const kilvo::dev::Service& service, int command) {
  for (std::size_t count = 1; service.wait_for_requests(count, std::chrono::seconds(10)); ++count) {
    if (service.requests()[count - 1].command == command) return true;
  }
  return false;
}

}  // namespace lifecycle_programs
