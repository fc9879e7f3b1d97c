/*
 * Provides waits that another thread can cut short, on real time or on a time that moves only
 * through advance(). Both kinds sleep on the caller's WaitCancel and return true only when the
 * limit passed without a wake. The process-wide clock can be replaced, and a forwarding clock
 * looks it up again at each call.
 */
#include "tecore/util/clock.h"

#include <atomic>
#include <boost/thread/locks.hpp>

namespace TeCore::Util {

// The wake is remembered until reset(): one that arrives before a wait begins makes that wait
// return false at once.
void WaitCancel::wake() {
  boost::lock_guard<boost::mutex> lock(mutex_);
  woken_ = true;
  changed_.notify_all();
}

void WaitCancel::reset() {
  boost::lock_guard<boost::mutex> lock(mutex_);
  woken_ = false;
}

bool WaitCancel::woken() const {
  boost::lock_guard<boost::mutex> lock(mutex_);
  return woken_;
}

void Clock::wait_for(duration length) {
  WaitCancel never;
  wait_for(length, never);
}

Clock::time_point SteadyClock::now() const { return std::chrono::steady_clock::now(); }

bool SteadyClock::wait_for(duration length, WaitCancel& cancel) {
  // Only the wait is scaled, not now(): with scale_ at 0.01, a 10-second wait lasts 100 ms.
  const auto nanos = static_cast<long long>(
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(length).count()) * scale_);
  const auto deadline = boost::chrono::steady_clock::now() + boost::chrono::nanoseconds(nanos);
  boost::unique_lock<boost::mutex> lock(cancel.mutex_);
  // boost's condition wait is an interruption point, which is what makes
  // cancel() on a service reach a thread sleeping here.
  while (!cancel.woken_) {
    // A wake can coincide with the timeout; woken_, read under the lock, decides, and the wake
    // wins.
    if (cancel.changed_.wait_until(lock, deadline) == boost::cv_status::timeout) return !cancel.woken_;
  }
  return false;
}

Clock::time_point ManualClock::now() const { return time_point(duration(ticks_.load())); }

bool ManualClock::wait_for(duration length, WaitCancel& cancel) {
  time_point deadline;
  {
    boost::lock_guard<boost::mutex> lock(mutex_);
    // The deadline is fixed under the same lock as the registration, so an advance() falls wholly
    // before or after both. At time 100 a wait of 50 ends at 150, and a waiter that
    // await_waiters() has counted already has its deadline.
    deadline = now() + length;
    requested_.push_back(length);
    waiting_.insert(&cancel);
    waiters_changed_.notify_all();
  }
  bool expired = false;
  try {
    boost::unique_lock<boost::mutex> lock(cancel.mutex_);
    while (!cancel.woken_ && now() < deadline) cancel.changed_.wait(lock);
    expired = !cancel.woken_;
  } catch (...) {
    // An interrupted wait leaves by an exception; without this the set would keep a pointer to a
    // WaitCancel that may soon be gone, and advance() would lock it.
    boost::lock_guard<boost::mutex> lock(mutex_);
    waiting_.erase(&cancel);
    waiters_changed_.notify_all();
    throw;
  }
  boost::lock_guard<boost::mutex> lock(mutex_);
  waiting_.erase(&cancel);
  waiters_changed_.notify_all();
  return expired;
}

void ManualClock::advance(duration step) {
  // The clock's lock keeps every registered waiter alive while we wake it;
  // waiters never take it while they hold their own lock, so the order
  // clock-then-waiter cannot deadlock.
  boost::lock_guard<boost::mutex> lock(mutex_);
  ticks_ += step.count();
  for (WaitCancel* cancel : waiting_) {
    // With the waiter's lock held, the waiter cannot be between checking the time and falling
    // asleep, so the notification is not lost.
    boost::lock_guard<boost::mutex> cancel_lock(cancel->mutex_);
    cancel->changed_.notify_all();
  }
}

std::size_t ManualClock::waiting() const {
  boost::lock_guard<boost::mutex> lock(mutex_);
  return waiting_.size();
}

// The limit runs on real time, so a caller cannot hang here if too few threads start waiting on
// the manual clock.
bool ManualClock::await_waiters(std::size_t count, std::chrono::milliseconds limit) const {
  boost::unique_lock<boost::mutex> lock(mutex_);
  const auto deadline = boost::chrono::steady_clock::now() + boost::chrono::milliseconds(limit.count());
  while (waiting_.size() < count) {
    if (waiters_changed_.wait_until(lock, deadline) == boost::cv_status::timeout)
      return waiting_.size() >= count;
  }
  return true;
}

std::vector<Clock::duration> ManualClock::requested() const {
  boost::lock_guard<boost::mutex> lock(mutex_);
  return requested_;
}

namespace {

std::atomic<Clock*> installed{nullptr};

SteadyClock& steady_clock_instance() {
  static SteadyClock clock;
  return clock;
}

}  // namespace

Clock& core_clock() {
  Clock* clock = installed.load(std::memory_order_acquire);
  return clock ? *clock : steady_clock_instance();
}

// The pointer is not owned: the clock must outlive its use, including waits already begun on it.
// Null restores the steady clock.
void set_core_clock(Clock* clock) { installed.store(clock, std::memory_order_release); }

namespace {

class FollowingClock final : public Clock {
 public:
  time_point now() const override { return core_clock().now(); }
  using Clock::wait_for;
  bool wait_for(duration length, WaitCancel& cancel) override {
    // A wait stays on the clock that was installed when it began, even if another is installed
    // meanwhile.
    return core_clock().wait_for(length, cancel);
  }
};

}  // namespace

Clock& following_core_clock() {
  // Never destroyed: process-wide objects may wait on it while they go.
  static FollowingClock* const clock = new FollowingClock;
  return *clock;
}

}  // namespace TeCore::Util
