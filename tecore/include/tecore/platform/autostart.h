#pragma once
// Start with the session: an XDG autostart entry named "Tevaro Relay" whose
// command is the running program.

#include <filesystem>
#include <string>

namespace TeCore::Platform {

// $XDG_CONFIG_HOME/autostart/tevaro-relay.desktop
std::filesystem::path autostart_entry_path();

// The running program's path (/proc/self/exe); empty when it cannot be read.
std::string running_program_path();

// True when the entry exists, is not hidden, and its command is exactly the
// running program's path (case-sensitive, no arguments).
bool is_auto_start();

// On writes the entry (creating the autostart folder), off removes it.
// Failures are ignored: start with the session is a convenience.
void set_auto_start(bool on);

}  // namespace TeCore::Platform
