/*
 * Checks a link, then hands it to the replaceable launcher or, when none is set, to xdg-open as a
 * child process. One mutex covers both the launcher's replacement and its use.
 */
#include "base/shell_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>

extern char** environ;

namespace TeGui {
namespace {

std::mutex launcher_mutex;
link_launcher launcher;

// Only `text` is lowered, so `prefix` must be given in lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
}

// No shell is involved: the URL is one argument of xdg-open. The child is
// reaped on a short-lived thread so that no zombie stays behind.
void spawn_xdg_open(const std::string& url) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // When the spawn fails there is no child to wait for.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

bool is_web_link(std::string_view url) {
  std::size_t rest = 0;
  if (starts_with_nocase(url, "http://"))
    rest = 7;
  else if (starts_with_nocase(url, "https://"))
    rest = 8;
  else
    return false;
  if (url.size() == rest) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    // Bytes above 0x7f pass, so UTF-8 text in a URL is accepted.
    return u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`';
  });
}

void shell_open(std::string_view url) {
  if (!is_web_link(url)) return;
  std::string text(url);
  // Held through the launch: a launcher must not set another or open a link itself, as this mutex
  // is not recursive.
  std::lock_guard lock(launcher_mutex);
  if (launcher)
    launcher(text);
  else
    spawn_xdg_open(text);
}

void set_link_launcher(link_launcher replacement) {
  std::lock_guard lock(launcher_mutex);
  launcher = std::move(replacement);
}

}  // namespace TeGui
