/*
 * Runs queued messages, posted tasks and timers on one thread. Other threads add to queue_ under
 * mutex_ and wake the loop; run() or advance() then drains it through pump(), which takes queued
 * items before due timers. Windows, timers and the modal stack have no lock, so calls that touch
 * them belong on the loop's thread.
 */
#include "engine/loop/headless_loop.h"

#include <algorithm>

namespace engine::loop {

HeadlessLoop::HeadlessLoop(Clock& clock)
    : clock_(clock),
      virtual_clock_(dynamic_cast<VirtualClock*>(&clock)),
      owner_(std::this_thread::get_id()) {}

// A worker still blocked in `send` gets 0 rather than waiting forever.
HeadlessLoop::~HeadlessLoop() {
  std::lock_guard lock(mutex_);
  for (auto* list : {&queue_, &held_}) {
    for (auto& item : *list) {
      if (item.reply) item.reply->set_value(0);
    }
  }
}

WindowId HeadlessLoop::create_window(WindowProc proc) {
  WindowId id = next_window_++;
  windows_[id] = std::move(proc);
  return id;
}

// Callback timers have an owner and window 0, so they stay. Messages still queued for the window
// find no procedure later and yield 0.
void HeadlessLoop::destroy_window(WindowId window) {
  windows_.erase(window);
  for (auto it = timers_.begin(); it != timers_.end();) {
    it = it->first.window == window && !it->first.owner ? timers_.erase(it) : std::next(it);
  }
}

bool HeadlessLoop::window_exists(WindowId window) const { return windows_.count(window) != 0; }

void HeadlessLoop::post(const Message& message) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{message, {}, {}});
  }
  wake();
}

void HeadlessLoop::post_task(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{{}, std::move(task), {}});
  }
  wake();
}

std::intptr_t HeadlessLoop::send(const Message& message) {
  // On the loop's own thread the procedure runs at once, ahead of the queue; blocking here would
  // make the loop wait for itself.
  if (is_loop_thread()) return call_window(message);
  auto reply = std::make_shared<std::promise<std::intptr_t>>();
  auto result = reply->get_future();
  {
    // The test of quit_ and the push share one lock, so either quit() finds this item and answers
    // it, or the quit is seen here.
    std::lock_guard lock(mutex_);
    if (quit_) return 0;  // nothing runs after quit; waiting would hang the worker
    queue_.push_back(Item{message, {}, reply});
  }
  wake();
  return result.get();
}

// Arming a key that exists replaces its timer and starts a full period anew; a period of 0 cancels
// it.
void HeadlessLoop::arm(const TimerKey& key, unsigned period_ms, std::function<void()> fire) {
  if (period_ms == 0) {
    timers_.erase(key);
    return;
  }
  Millis period{period_ms};
  timers_[key] = Timer{clock_.now() + period, period, timer_serial_++, std::move(fire)};
}

void HeadlessLoop::set_timer(WindowId window, std::uintptr_t id, unsigned period_ms) {
  arm(TimerKey{nullptr, window, id}, period_ms, [this, window, id] {
    // Timer messages never enter queue_, so an open modal window does not hold them back.
    Message message{window, kTimerMessage, id, 0};
    if (filter_ && filter_(message)) return;
    call_window(message);
  });
}

void HeadlessLoop::kill_timer(WindowId window, std::uintptr_t id) {
  timers_.erase(TimerKey{nullptr, window, id});
}

void HeadlessLoop::set_callback_timer(const void* owner, std::uintptr_t id, unsigned period_ms,
                                      std::function<void()> fire) {
  arm(TimerKey{owner, 0, id}, period_ms, std::move(fire));
}

void HeadlessLoop::kill_callback_timer(const void* owner, std::uintptr_t id) {
  timers_.erase(TimerKey{owner, 0, id});
}

void HeadlessLoop::kill_callback_timers(const void* owner) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    it = it->first.owner == owner ? timers_.erase(it) : std::next(it);
  }
}

void HeadlessLoop::enter_modal(WindowId window) { modal_.push_back(window); }

void HeadlessLoop::leave_modal() {
  if (modal_.empty()) return;
  modal_.pop_back();
  // Held messages return only when the last modal level ends, ahead of newer ones and in their old
  // order: held A and B with C queued gives A, B, C.
  if (!modal_.empty() || held_.empty()) return;
  {
    std::lock_guard lock(mutex_);
    queue_.insert(queue_.begin(), std::make_move_iterator(held_.begin()),
                  std::make_move_iterator(held_.end()));
  }
  held_.clear();
  wake();
}

// Every window on the modal stack still gets its messages, not just the top one; messages for
// window 0 are never held.
bool HeadlessLoop::held(const Message& message) const {
  return !modal_.empty() && message.window != 0 &&
         std::find(modal_.begin(), modal_.end(), message.window) == modal_.end();
}

std::intptr_t HeadlessLoop::call_window(const Message& message) {
  auto it = windows_.find(message.window);
  if (it == windows_.end()) return 0;
  WindowProc proc = it->second;  // the procedure may destroy its own window
  return proc(message);
}

// A sent message skips the filter, so its reply is what the window procedure returned, or 0
// without a window.
void HeadlessLoop::deliver(Item& item) {
  if (item.task) {
    item.task();
    return;
  }
  if (item.reply) {
    item.reply->set_value(call_window(item.message));
    return;
  }
  if (filter_ && filter_(item.message)) return;
  call_window(item.message);
}

bool HeadlessLoop::run_one() {
  Item item;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty() || quit_) return false;
    item = std::move(queue_.front());
    queue_.pop_front();
  }
  // Tasks and sends pass even while a modal window is open; holding a send would keep its worker
  // blocked. Setting an item aside returns true, so pump() goes on to the next one.
  if (!item.task && !item.reply && held(item.message)) {
    held_.push_back(std::move(item));
    return true;
  }
  deliver(item);
  return true;
}

std::optional<Millis> HeadlessLoop::next_due() const {
  std::optional<Millis> due;
  for (const auto& [key, timer] : timers_) {
    if (!due || timer.due < *due) due = timer.due;
  }
  return due;
}

bool HeadlessLoop::fire_due_timer() {
  Millis now = clock_.now();
  auto best = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.due > now) continue;
    // The earliest due time wins, and equal times go by the lower serial, the timer armed or fired
    // longer ago.
    if (best == timers_.end() ||
        std::tie(it->second.due, it->second.serial) < std::tie(best->second.due, best->second.serial))
      best = it;
  }
  if (best == timers_.end() || quit_requested()) return false;
  auto fire = best->second.fire;  // the callback may re-arm or kill its own timer
  // The next due time counts from now, so missed periods are not made up: a 100 ms timer due at
  // 100 but fired at 250 is next due at 350. It is set before the call so that a re-arm inside the
  // callback stands.
  best->second.due = now + best->second.period;
  best->second.serial = timer_serial_++;
  fire();
  return true;
}

std::size_t HeadlessLoop::pump() {
  std::size_t count = 0;
  while (run_one() || fire_due_timer()) ++count;
  return count;
}

void HeadlessLoop::advance(Millis step) {
  if (!virtual_clock_) {
    pump();
    return;
  }
  // Time moves from one due timer to the next, so callbacks see the time they were due. With a 100
  // ms timer armed at 0, a step of 250 stops at 100 and 200, then ends at 250.
  Millis target = clock_.now() + step;
  pump();
  for (auto due = next_due(); due && *due <= target && !quit_requested(); due = next_due()) {
    virtual_clock_->set(std::max(clock_.now(), *due));
    pump();
  }
  virtual_clock_->set(target);
  pump();
}

int HeadlessLoop::run() {
  while (true) {
    pump();
    // The lock is held from the check of queue_ until the wait releases it, so an item posted in
    // between cannot be missed.
    std::unique_lock lock(mutex_);
    if (quit_) return quit_code_;
    if (!queue_.empty()) continue;
    auto due = next_due();
    // Under a virtual clock real waiting brings no timer nearer, so only a queued item or a quit
    // ends the wait.
    if (due && !clock_.is_virtual()) {
      wake_.wait_for(lock, std::max(Millis{0}, *due - clock_.now()));
    } else {
      wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
    }
  }
}

void HeadlessLoop::quit(int code) {
  {
    std::lock_guard lock(mutex_);
    // The first quit decides the exit code; later calls change nothing.
    if (quit_) return;
    quit_ = true;
    quit_code_ = code;
    // Workers blocked in `send` get 0 now rather than when the loop is gone:
    // the program joins its workers before it destroys the loop.
    for (auto& item : queue_) {
      if (!item.reply) continue;
      item.reply->set_value(0);
      // The item stays in queue_, and the destructor would otherwise answer the same promise
      // again, which throws.
      item.reply.reset();
    }
  }
  wake();
}

void HeadlessLoop::wake() { wake_.notify_all(); }

bool HeadlessLoop::has_ready_items() const {
  std::lock_guard lock(mutex_);
  return !quit_ && !queue_.empty();
}

bool HeadlessLoop::quit_requested() const {
  std::lock_guard lock(mutex_);
  return quit_;
}

std::optional<int> HeadlessLoop::quit_code() const {
  std::lock_guard lock(mutex_);
  if (!quit_) return std::nullopt;
  return quit_code_;
}

}  // namespace engine::loop
