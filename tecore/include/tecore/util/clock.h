#pragma once
// The one clock behind every wait of the core (reconnect back-off, sign-in
// retries, poll pauses). Production code uses the steady clock; tests install
// a ManualClock and advance it, so that no test sits through a real back-off.

#include <atomic>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <chrono>
#include <cstddef>
#include <set>
#include <vector>

namespace TeCore::Util {

// Something that can cut a wait short from another thread. One waiter at a
// time; wake() before the wait starts makes the wait return at once.
class WaitCancel {
 public:
  // Ends the current or next wait early.
  void wake();
  // Forgets an earlier wake() so that the next wait runs its full time.
  void reset();
  bool woken() const;

 private:
  friend class SteadyClock;
  friend class ManualClock;
  mutable boost::mutex mutex_;
  boost::condition_variable changed_;
  bool woken_ = false;
};

class Clock {
 public:
  using duration = std::chrono::steady_clock::duration;
  using time_point = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  virtual time_point now() const = 0;
  // Waits `length`. An interruption point: a boost::thread interruption ends
  // the wait with boost::thread_interrupted.
  void wait_for(duration length);
  // Waits `length` or until `cancel` is woken. Returns true when the time ran
  // out, false when woken. Also an interruption point.
  virtual bool wait_for(duration length, WaitCancel& cancel) = 0;
};

// The real clock. `scale` stretches every wait (0.01 makes a second 10 ms).
class SteadyClock final : public Clock {
 public:
  explicit SteadyClock(double scale = 1.0) : scale_(scale) {}
  time_point now() const override;
  using Clock::wait_for;
  bool wait_for(duration length, WaitCancel& cancel) override;

 private:
  double scale_;
};

// A clock that moves only when a test advances it. It records every wait it
// was asked for, so a test can check a back-off sequence without waiting.
class ManualClock final : public Clock {
 public:
  time_point now() const override;
  using Clock::wait_for;
  bool wait_for(duration length, WaitCancel& cancel) override;

  // Moves time forward and lets every wait that is due return.
  void advance(duration step);
  // Number of threads now blocked in wait_for.
  std::size_t waiting() const;
  // Blocks (in real time, at most `limit`) until at least `count` threads
  // wait. Returns false on the limit.
  bool await_waiters(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Every length passed to wait_for, in call order.
  std::vector<duration> requested() const;

 private:
  mutable boost::mutex mutex_;
  mutable boost::condition_variable waiters_changed_;
  std::atomic<duration::rep> ticks_{0};  // read by waiters without mutex_
  std::set<WaitCancel*> waiting_;
  std::vector<duration> requested_;
};

// The clock the core waits on: a SteadyClock unless a test installed another.
Clock& core_clock();
// Installs `clock` (not owned); nullptr restores the steady clock.
void set_core_clock(Clock* clock);
// A clock that asks core_clock() anew at every call: for objects built
// before anyone could install a clock (the process-wide ones are built while
// the library loads), so that they still wait on the clock installed later.
Clock& following_core_clock();

}  // namespace TeCore::Util
