#pragma once

#include <cstdint>
#include <functional>

namespace engine::loop {

using WindowId = std::uint64_t;  // 0: no window

struct Message {
  WindowId window = 0;
  unsigned message = 0;
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
};

constexpr unsigned kCloseMessage = 0x0010;
constexpr unsigned kTimerMessage = 0x0113;  // wparam: the timer id
constexpr unsigned kUserMessage = 0x0400;

using WindowProc = std::function<std::intptr_t(const Message&)>;
// Runs before each posted message; returns true when it took the message.
using MessageFilter = std::function<bool(const Message&)>;

// The GUI thread's message loop in the manner the program was written for.
// Windows are procedures registered with the loop; a message to a window
// that is gone is dropped. Only `post`, `post_task`, `send` and `quit` may be
// called from other threads.
class MessageLoop {
 public:
  virtual ~MessageLoop() = default;

  virtual bool is_loop_thread() const = 0;
  virtual WindowId create_window(WindowProc proc) = 0;
  virtual void destroy_window(WindowId window) = 0;
  virtual bool window_exists(WindowId window) const = 0;

  // Queued in arrival order, delivered by the loop thread.
  virtual void post(const Message& message) = 0;
  virtual void post_task(std::function<void()> task) = 0;
  // On the loop thread the window procedure runs at once; from another
  // thread the caller blocks until the loop thread has run it. 0 when the
  // window is gone.
  virtual std::intptr_t send(const Message& message) = 0;

  // Window timers: kTimerMessage to the window every period; period 0 or
  // kill_timer stops it; setting an existing (window, id) re-arms it.
  virtual void set_timer(WindowId window, std::uintptr_t id, unsigned period_ms) = 0;
  virtual void kill_timer(WindowId window, std::uintptr_t id) = 0;
  // The same for callbacks keyed by an owner object (element timers).
  virtual void set_callback_timer(const void* owner, std::uintptr_t id, unsigned period_ms,
                                  std::function<void()> fire) = 0;
  virtual void kill_callback_timer(const void* owner, std::uintptr_t id) = 0;
  virtual void kill_callback_timers(const void* owner) = 0;

  virtual void set_filter(MessageFilter filter) = 0;

  // While a modal window is up, posted messages to other windows are held
  // and delivered, in order, when the last modal window ends.
  virtual void enter_modal(WindowId window) = 0;
  virtual void leave_modal() = 0;
  virtual int modal_depth() const = 0;

  // Runs until quit; returns the quit code.
  virtual int run() = 0;
  virtual void quit(int code) = 0;
};

}  // namespace engine::loop
