/*
 * Runs tinyproxy as a child process and ties its life to the object. The constructor checks the
 * options, then try_start writes the configuration, spawns the program and polls the port until it
 * answers. pid_ is the shared state: it is positive while there is a child to reap and -1
 * otherwise, and stop relies on that.
 */
#include "devservice/testing/tiny_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "devservice/service.h"

extern char** environ;

namespace kilvo::dev::testing {
namespace {

using namespace std::chrono_literals;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An empty text passes, which is how options without a user get through the constructor's check.
bool plain_word(const std::string& text) { return text.find_first_of(" \t\r\n\"'#") == std::string::npos; }

// Tests for a listener by making a real loopback connection and closing it at once without sending
// anything.
bool accepts(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Waits up to `limit` for the child to end; true when it has been reaped.
bool reap_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has ended and
    // been reaped.
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

}  // namespace

std::string TinyProxy::program() {
  for (const char* path : {"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy", "/usr/local/bin/tinyproxy"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return {};
}

TinyProxy::TinyProxy(TinyProxyOptions options) : options_(std::move(options)), dir_("kilvo-proxy") {
  if (!plain_word(options_.user) || !plain_word(options_.password)) {
    throw std::invalid_argument("tinyproxy credentials must not hold blanks, quotes or '#'");
  }
  if (program().empty()) throw std::runtime_error("tinyproxy is not installed (scripts/install-deps.sh)");
  // The free port is only free when picked; another process may take it before the
  // proxy binds, so a start that fails is tried again on a new port.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // False means the proxy ended early or never answered, and its process is already reaped, so
    // the next attempt can start anew. A failed spawn throws from try_start and is not retried.
    if (try_start(Service::unused_port())) return;
  }
  throw std::runtime_error("tinyproxy did not start:\n" + output() + log());
}

TinyProxy::~TinyProxy() { stop(); }

void TinyProxy::write_config(std::uint16_t port) const {
  // Each attempt replaces the whole file, so no port from an earlier attempt remains in it.
  std::ofstream config(dir_.file("tinyproxy.conf"), std::ios::trunc);
  config << "Port " << port << "\n"
         << "Listen 127.0.0.1\n"
         << "Allow 127.0.0.1\n"
         << "Timeout 60\n"
         << "MaxClients 50\n"
         << "LogFile \"" << dir_.file("tinyproxy.log") << "\"\n"
         << "LogLevel Info\n"
         << "DisableViaHeader Yes\n";
  if (!options_.user.empty()) config << "BasicAuth " << options_.user << " " << options_.password << "\n";
  for (const std::uint16_t allowed : options_.connect_ports) config << "ConnectPort " << allowed << "\n";
}

bool TinyProxy::try_start(std::uint16_t port) {
  write_config(port);
  const std::string path = program();
  const std::string config = dir_.file("tinyproxy.conf");
  const std::string out = dir_.file("output.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Appending keeps the output of earlier attempts, so the final error can show them all. File
  // actions run in the order added, so standard error is duplicated from the already redirected
  // standard output.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // -d keeps it in the foreground, so that the child is the proxy itself.
  const char* argv[] = {path.c_str(), "-d", "-c", config.c_str(), nullptr};
  const int spawned =
      ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number directly. pid_ is reset because its value is unspecified
  // after a failure, and stop would otherwise signal it.
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + path);
  }
  port_ = port;
  return wait_until_accepting();
}

bool TinyProxy::wait_until_accepting() {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (accepts(port_)) return true;
    // A proxy that exits, for instance because its port was taken, ends the wait at once instead
    // of after 10 seconds. Its pid is cleared because the system may reuse it once reaped.
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(10ms);
  }
  stop();
  return false;
}

void TinyProxy::stop() {
  // Makes repeated calls harmless and keeps -1 away from kill, where it would address every
  // process the user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // The proxy gets 5 seconds to end after SIGTERM. SIGKILL cannot be ignored, so the waitpid that
  // follows it may block.
  if (!reap_within(pid_, 5s)) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

std::string TinyProxy::log() const { return read_file(dir_.file("tinyproxy.log")); }

std::string TinyProxy::output() const { return read_file(dir_.file("output.txt")); }

}  // namespace kilvo::dev::testing
