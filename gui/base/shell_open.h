#pragma once
// Opens web links with the desktop's handler. Only http and https URLs leave
// the program: links come from page markup and from message text, and a
// file, a share or another scheme there must not start anything.

#include <functional>
#include <string>
#include <string_view>

namespace TeGui {

// Starts the desktop's opener with one argument; tests record instead.
using link_launcher = std::function<void(const std::string& url)>;

// True for an http:// or https:// URL without blanks, quotes or control
// characters.
bool is_web_link(std::string_view url);

// Hands a web link to the launcher (xdg-open by default); anything else is
// ignored. The result is not reported.
void shell_open(std::string_view url);

// Replaces the launcher; an empty one restores xdg-open. For tests.
void set_link_launcher(link_launcher launcher);

}  // namespace TeGui
