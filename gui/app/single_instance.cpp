/*
 * Decides by an exclusive file lock whether this process is the first copy, and lets later copies
 * reach the first through a Unix socket. The first copy calls acquire and then listen, which
 * starts a thread that polls the socket together with a stop pipe. A later copy, whose acquire
 * fails, connects and sends one byte, and the listening thread answers by running on_show_.
 * Shutdown writes to the stop pipe and joins the thread before the descriptors close.
 */
#include "app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace TeGui {
namespace {

constexpr char kShowRequest = 'S';

std::string env_or(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  // A variable set to an empty text counts as unset.
  return value && *value ? std::string(value) : fallback;
}

// Display names go into a file name: keep what is safe.
std::string file_safe(std::string_view text) {
  std::string out;
  // Slashes, colons and dots become "_", so a display cannot add a path level: ":0" gives the name
  // "tevaro-unique-guid-_0".
  for (char c : text) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return out;
}

bool make_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The ">=" leaves room for the terminating zero: with Linux's 108-byte sun_path, 107 characters
  // fit. A longer path is refused, not cut, since a cut one would name another socket.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::string errno_text(int error) { return std::strerror(error); }

}  // namespace

std::string instance_base_name() {
  std::string name = "tevaro-unique-guid";
  std::string display = env_or("WAYLAND_DISPLAY", env_or("DISPLAY", ""));
  if (!display.empty()) name += "-" + file_safe(display);
  return name;
}

std::string private_folder(const std::string& path) {
  // The result is ignored because the folder may exist from an earlier start; the check below
  // decides in both cases.
  mkdir(path.c_str(), 0700);
  struct stat info {};
  // lstat: a link planted under the name is not followed.
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0)
    return {};
  return path;
}

std::string instance_folder() {
  std::string folder = env_or("XDG_RUNTIME_DIR", "");
  if (!folder.empty()) return folder;
  return private_folder(env_or("TMPDIR", "/tmp") + "/tegui-" + std::to_string(getuid()));
}

single_instance::single_instance(std::string folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)) {}

single_instance::~single_instance() {
  stop_listening();
  // Only after the join above, since the listening thread polls these descriptors.
  for (int fd : {listen_fd_, stop_pipe_[0], stop_pipe_[1]})
    if (fd >= 0) close(fd);
  // The socket file goes while the lock is still held. Once the lock is free, a new copy may bind
  // its own socket under this name, and this call would remove that one.
  if (listening_) unlink(socket_path().c_str());
  if (lock_fd_ >= 0) close(lock_fd_);  // releases the lock
}

void single_instance::stop_listening() {
  if (!listener_.joinable()) return;
  // The byte is never read back, so the pipe stays readable and both serve and serve_client notice
  // it, whichever is waiting.
  char stop = 0;
  (void)!write(stop_pipe_[1], &stop, 1);
  listener_.join();
}

bool single_instance::acquire() {
  if (folder_.empty()) {
    error_ =
        "no private folder for the instance lock (XDG_RUNTIME_DIR is not set and the fallback is not "
        "a 0700 folder of this user)";
    return false;
  }
  lock_fd_ = open(lock_path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) {
    error_ = "cannot open " + lock_path() + ": " + errno_text(errno);
    return false;
  }
  // LOCK_NB makes a second copy fail at once instead of waiting for the first to end.
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    error_ = "another copy holds " + lock_path() + " but does not answer on " + socket_path();
    close(lock_fd_);
    // A lock_fd_ of 0 or more means the lock is held; listen relies on this.
    lock_fd_ = -1;
    return false;
  }
  return true;
}

bool single_instance::listen(std::function<void()> on_show) {
  sockaddr_un address{};
  if (lock_fd_ < 0) return fail_listen("the instance lock is not held");
  if (!make_address(socket_path(), address)) return fail_listen("the socket path is too long");
  // Holding the lock makes any socket file left there a stale one.
  unlink(socket_path().c_str());
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return fail_listen(errno_text(errno));
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return fail_listen(errno_text(errno));
  // Set as soon as bind has made the file, so the destructor removes it even when a later step
  // here fails.
  listening_ = true;
  if (::listen(listen_fd_, 4) != 0 || pipe2(stop_pipe_, O_CLOEXEC) != 0)
    return fail_listen(errno_text(errno));
  // Stored before the thread starts, because the thread reads it without a lock.
  on_show_ = std::move(on_show);
  listener_ = std::thread([this] { serve(); });
  return true;
}

bool single_instance::fail_listen(const std::string& why) {
  error_ = "cannot listen on " + socket_path() + ": " + why;
  return false;
}

void single_instance::serve() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    // The stop pipe is looked at before the socket, so a waiting client cannot delay the end.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    const bool stopped = serve_client(client);
    close(client);
    if (stopped) return;
  }
}

// Only the same user reaches the socket (the folder is the user's own); one
// byte is the whole request. A client that says nothing within the limit is
// dropped, and the stop pipe is heard meanwhile, so exit never waits on it.
bool single_instance::serve_client(int client) {
  pollfd fds[2] = {{client, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
  int ready = 0;
  do {
    // An interrupted wait starts again with the full limit, 2000 ms unless set_client_limit
    // changed it.
    ready = poll(fds, 2, static_cast<int>(client_limit_.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  // Stop wins over a request that arrives at the same moment, so on_show_ is not run for it.
  if (fds[1].revents != 0) return true;
  char request = 0;
  if (read(client, &request, 1) == 1 && request == kShowRequest && on_show_) on_show_();
  return false;
}

bool single_instance::ask_running_copy_to_show() {
  sockaddr_un address{};
  if (!make_address(socket_path(), address)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              write(fd, &kShowRequest, 1) == 1;
  // The reason is added only to an error already recorded, such as the one from acquire, and
  // before close, which may change errno.
  if (!sent && !error_.empty()) error_ += " (" + errno_text(errno) + ")";
  close(fd);
  return sent;
}

}  // namespace TeGui
