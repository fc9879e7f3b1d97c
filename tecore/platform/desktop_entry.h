#pragma once
// The few rules of the Desktop Entry format that the autostart entry needs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TeCore::Platform::DesktopEntry {

// The Exec value for a command that is one program path: quoted, with the
// quoting escapes and then the string escapes applied, '%' doubled.
std::string exec_value(std::string_view program);

// The arguments of an Exec value (string escapes removed, quotes removed,
// "%%" made '%'); empty optional when the quoting is broken.
std::optional<std::vector<std::string>> exec_arguments(std::string_view value);

// The value of `key` in the "[Desktop Entry]" group of a file's text.
std::optional<std::string> value_of(std::string_view text, std::string_view key);

}  // namespace TeCore::Platform::DesktopEntry
