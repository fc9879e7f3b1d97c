#pragma once
// Where work from other threads wakes the GUI thread: one window of the GUI
// thread's message loop. Posting goes through this guard so that a worker
// that is about to post can never reach a loop that the GUI thread has
// already closed down.

#include <mutex>

#include "engine/loop/message_loop.h"

namespace TeGui {

class wake_target {
 public:
  // GUI thread: from now on posts go to `window` of `loop`.
  void set(engine::loop::MessageLoop& loop, engine::loop::WindowId window);
  // GUI thread: posts are dropped from now on; a post under way has finished
  // when this returns.
  void clear();
  // Any thread: posts `message` (0, 0) to the window; false when there is none.
  bool post(unsigned message) const;

 private:
  mutable std::mutex mutex_;  // held across a post, never while a task runs
  engine::loop::MessageLoop* loop_ = nullptr;
  engine::loop::WindowId window_ = 0;
};

}  // namespace TeGui
