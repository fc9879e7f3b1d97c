#include "app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace TeGui {
namespace {

constexpr char kShowRequest = 'S';

std::string env_or(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

// Session ids and display names go into a file name: keep what is safe.
std::string file_safe(std::string_view text) {
  std::string out;
  for (char c : text) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return out;
}

bool make_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

std::string instance_base_name() {
  std::string name = "tevaro-unique-guid";
  std::string session = env_or("XDG_SESSION_ID", env_or("WAYLAND_DISPLAY", env_or("DISPLAY", "")));
  if (!session.empty()) name += "-" + file_safe(session);
  return name;
}

std::string instance_folder() {
  std::string folder = env_or("XDG_RUNTIME_DIR", "");
  if (!folder.empty()) return folder;
  // No runtime folder: a per-user name in /tmp still keeps users apart.
  return "/tmp";
}

single_instance::single_instance(std::string folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)) {
  if (folder_ == "/tmp") name_ += "-" + std::to_string(getuid());
}

single_instance::~single_instance() {
  stop_listening();
  for (int fd : {listen_fd_, stop_pipe_[0], stop_pipe_[1]})
    if (fd >= 0) close(fd);
  if (listen_fd_ >= 0) unlink(socket_path().c_str());
  if (lock_fd_ >= 0) close(lock_fd_);  // releases the lock
}

void single_instance::stop_listening() {
  if (!listener_.joinable()) return;
  char stop = 0;
  (void)!write(stop_pipe_[1], &stop, 1);
  listener_.join();
}

bool single_instance::acquire() {
  lock_fd_ = open(lock_path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) return false;
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    close(lock_fd_);
    lock_fd_ = -1;
    return false;
  }
  return true;
}

bool single_instance::listen(std::function<void()> on_show) {
  sockaddr_un address{};
  if (lock_fd_ < 0 || !make_address(socket_path(), address)) return false;
  // Holding the lock makes any socket file left there a stale one.
  unlink(socket_path().c_str());
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return false;
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 4) != 0 || pipe2(stop_pipe_, O_CLOEXEC) != 0)
    return false;
  on_show_ = std::move(on_show);
  listener_ = std::thread([this] { serve(); });
  return true;
}

void single_instance::serve() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Only the same user reaches the socket (the runtime folder is the
    // user's own); one byte is the whole request.
    char request = 0;
    if (read(client, &request, 1) == 1 && request == kShowRequest && on_show_) on_show_();
    close(client);
  }
}

bool single_instance::ask_running_copy_to_show() const {
  sockaddr_un address{};
  if (!make_address(socket_path(), address)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              write(fd, &kShowRequest, 1) == 1;
  close(fd);
  return sent;
}

}  // namespace TeGui
