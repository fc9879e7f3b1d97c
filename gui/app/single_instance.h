#pragma once
// One running copy per user and desktop session: a lock file in
// $XDG_RUNTIME_DIR, and beside it a local socket on which the running copy
// listens; a later start connects, asks it to show its frame and ends.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace TeGui {

// "tevaro-unique-guid" followed by the desktop session ("-" and the
// session id, else the display), so that one user logged on twice runs two
// copies.
std::string instance_base_name();

// The folder of the lock and the socket: $XDG_RUNTIME_DIR, else /tmp.
std::string instance_folder();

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
  bool ask_running_copy_to_show() const;

  std::string lock_path() const { return folder_ + "/" + name_ + ".lock"; }
  std::string socket_path() const { return folder_ + "/" + name_ + ".sock"; }

 private:
  void serve();

  std::string folder_;
  std::string name_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  std::function<void()> on_show_;
  std::thread listener_;
};

}  // namespace TeGui
