#pragma once
// What the exit programs share: the service simulator as the core's service,
// a bind that succeeds, and the program's end.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "devservice/service.h"
#include "tecore/lifecycle/process_objects.h"
#include "tecore/lifecycle/shutdown.h"
#include "tecore/session/actions.h"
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

// The program's end: APP_EXITING, then the core's shutdown, whose outcome
// and wait are printed for the test; a shutdown that gave up leaves by
// quick_exit, as the shutdown header asks.
inline int exit_program() {
  TeCore::Svc::_signal_mgr.signal_lifecycle_changed(TeCore::Svc::APP_EXITING, 0);
  const auto start = std::chrono::steady_clock::now();
  const bool finished = TeCore::shutdown();
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::printf("finished %d waited %lld\n", finished ? 1 : 0, static_cast<long long>(waited.count()));
  std::fflush(stdout);
  if (!finished) std::quick_exit(0);
  return 0;
}

}  // namespace lifecycle_programs
