#pragma once
// One running copy per user and display: a lock file in the user's runtime
// folder, and beside it a local socket on which the running copy listens; a
// later start connects, asks it to show its frame and ends.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace TeGui {

// "tevaro-unique-guid" followed by "-" and the display ($WAYLAND_DISPLAY,
// else $DISPLAY): every copy on one display shares one settings file, so
// one display runs one copy; the per-user folder keeps users apart.
std::string instance_base_name();

// The folder of the lock and the socket: $XDG_RUNTIME_DIR, else the private
// folder "tegui-<uid>" in $TMPDIR or /tmp. Empty when that folder cannot be
// made or is not a 0700 folder of this user (another user may have made it).
std::string instance_folder();
// `path` when it is (or could be made as) a 0700 folder of this user and
// no link; else empty.
std::string private_folder(const std::string& path);

class single_instance {
 public:
  single_instance(std::string folder, std::string name);
  ~single_instance();
  single_instance(const single_instance&) = delete;
  single_instance& operator=(const single_instance&) = delete;

  // True when this process now holds the lock (the first copy).
  bool acquire();
  // First copy: `on_show` runs on a listening thread each time another
  // start asks; it should only post to the GUI thread.
  bool listen(std::function<void()> on_show);
  // Ends the listening thread; no `on_show` runs after this returns.
  void stop_listening();
  // Later copies: asks the running copy to show its frame; false when none
  // answered.
  bool ask_running_copy_to_show();
  // Why the last acquire, listen or ask failed, for one printed line.
  const std::string& error() const { return error_; }
  // How long an accepted client may stay silent before it is dropped.
  void set_client_limit(std::chrono::milliseconds limit) { client_limit_ = limit; }

  std::string lock_path() const { return folder_ + "/" + name_ + ".lock"; }
  std::string socket_path() const { return folder_ + "/" + name_ + ".sock"; }

 private:
  void serve();
  // True when the stop pipe spoke while waiting for the client.
  bool serve_client(int client);
  bool fail_listen(const std::string& why);

  std::string folder_;
  std::string name_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  bool listening_ = false;  // the socket file is ours to remove
  std::chrono::milliseconds client_limit_{2000};
  std::string error_;
  std::function<void()> on_show_;
  std::thread listener_;
};

}  // namespace TeGui
