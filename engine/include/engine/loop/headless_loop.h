#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/loop/clock.h"
#include "engine/loop/message_loop.h"

namespace engine::loop {

// The message loop without a window system: the test host and the model for
// the GTK loop. Timers run on the given clock; with a virtual clock they fire
// only when `advance` moves it.
class HeadlessLoop : public MessageLoop {
 public:
  explicit HeadlessLoop(Clock& clock);
  ~HeadlessLoop() override;

  bool is_loop_thread() const override { return std::this_thread::get_id() == owner_; }
  WindowId create_window(WindowProc proc) override;
  void destroy_window(WindowId window) override;
  bool window_exists(WindowId window) const override;

  void post(const Message& message) override;
  void post_task(std::function<void()> task) override;
  std::intptr_t send(const Message& message) override;

  void set_timer(WindowId window, std::uintptr_t id, unsigned period_ms) override;
  void kill_timer(WindowId window, std::uintptr_t id) override;
  void set_callback_timer(const void* owner, std::uintptr_t id, unsigned period_ms,
                          std::function<void()> fire) override;
  void kill_callback_timer(const void* owner, std::uintptr_t id) override;
  void kill_callback_timers(const void* owner) override;

  void set_filter(MessageFilter filter) override { filter_ = std::move(filter); }
  void enter_modal(WindowId window) override;
  void leave_modal() override;
  int modal_depth() const override { return static_cast<int>(modal_.size()); }

  int run() override;
  void quit(int code) override;

  // Delivers everything that is ready now, including timers already due;
  // returns how many items ran.
  std::size_t pump();
  // Moves a virtual clock forward, firing each timer at its own time.
  void advance(Millis step);
  bool quit_requested() const;
  std::optional<int> quit_code() const;

 protected:
  // Called after anything is queued or quit is asked, from any thread; a
  // loop that sleeps elsewhere (the GLib main context) wakes itself here.
  virtual void wake();
  // True when a queued item is waiting; the next timer's deadline.
  bool has_ready_items() const;
  std::optional<Millis> next_due() const;
  Clock& clock() const { return clock_; }

 private:
  struct Item {
    Message message;
    std::function<void()> task;
    std::shared_ptr<std::promise<std::intptr_t>> reply;  // a send from another thread
  };
  struct TimerKey {
    const void* owner;
    WindowId window;
    std::uintptr_t id;
    bool operator<(const TimerKey& o) const {
      return std::tie(owner, window, id) < std::tie(o.owner, o.window, o.id);
    }
  };
  struct Timer {
    Millis due;
    Millis period;
    std::uint64_t serial;  // arming order breaks ties between equal deadlines
    std::function<void()> fire;
  };

  bool run_one();
  bool fire_due_timer();
  void deliver(Item& item);
  std::intptr_t call_window(const Message& message);
  bool held(const Message& message) const;
  void arm(const TimerKey& key, unsigned period_ms, std::function<void()> fire);

  Clock& clock_;
  VirtualClock* virtual_clock_;  // null for a real clock
  std::thread::id owner_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;  // guarded by mutex_
  bool quit_ = false;       // guarded by mutex_
  int quit_code_ = 0;       // guarded by mutex_

  std::map<WindowId, WindowProc> windows_;
  WindowId next_window_ = 1;
  std::map<TimerKey, Timer> timers_;
  std::uint64_t timer_serial_ = 0;
  MessageFilter filter_;
  std::vector<WindowId> modal_;
  std::deque<Item> held_;
};

}  // namespace engine::loop
