#pragma once
// One line of diagnostics for whoever runs the program: things the core chose
// to ignore or could not do, which no callback reports. Lines go to standard
// error unless a sink is installed (tests install one to read them).

#include <functional>
#include <string>
#include <string_view>

namespace TeCore::Util {

using log_sink = std::function<void(std::string_view line)>;

// Installs `sink`; an empty function restores standard error.
void set_log_sink(log_sink sink);
void log_line(std::string_view line);

}  // namespace TeCore::Util
