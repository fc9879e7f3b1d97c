#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "engine/host/desktop_services.h"

extern char** environ;

namespace engine::host {
namespace {

bool starts_with_no_case(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool is_web_url(const std::string& url) {
  for (const char* scheme : {"http://", "https://"}) {
    std::string prefix(scheme);
    if (starts_with_no_case(url, prefix) && url.size() > prefix.size()) return true;
  }
  return false;
}

bool XdgUrlOpener::open_url(const std::string& url) {
  if (!is_web_url(url)) return false;
  reap_finished();
  std::string arg = url;
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  children_.push_back(pid);
  return true;
}

// The browser may run long after `xdg-open` returns; finished children are
// collected at the next call rather than waited for, so nothing blocks.
void XdgUrlOpener::reap_finished() {
  std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace engine::host
