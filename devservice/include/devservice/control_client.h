#pragma once

// The client of the simulator's control port (control_listener.h).

#include <cstdint>
#include <string>
#include <vector>

namespace kilvo::dev {

// Sends `command` to the control port on `address` and returns the answer
// line. Throws std::runtime_error when the port cannot be reached.
std::string send_control_command(const std::string& address, std::uint16_t port,
                                 const std::vector<std::string>& command);

}  // namespace kilvo::dev
