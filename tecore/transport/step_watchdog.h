#pragma once
// A time limit for one asynchronous step at a time, measured on the core's
// clock (so tests can drive a 310-second limit in no time).
//
// Asio's own timers run on the real clock only, so the limit is kept by a
// thread of ours that waits on the Clock. Every arm and disarm starts a new
// generation; the expiry callback receives the generation it was armed for,
// and the owner compares it with the current one on its own thread, so that
// an expiry that raced with the end of its step cannot cancel the next step.

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <functional>
#include <memory>
#include <optional>

#include "tecore/util/clock.h"

namespace TeCore::Transport {

class step_watchdog {
 public:
  using expiry = std::function<void(unsigned generation)>;

  // `on_expiry` runs on the watchdog's thread (started by the first arm); it
  // should only post.
  step_watchdog(Util::Clock& clock, expiry on_expiry);
  ~step_watchdog();
  step_watchdog(const step_watchdog&) = delete;
  step_watchdog& operator=(const step_watchdog&) = delete;

  // Starts the limit of a new step; an earlier one is forgotten. Returns the
  // step's generation.
  unsigned arm(Util::Clock::duration limit);
  // Forgets the current step.
  void disarm();
  unsigned generation() const;

 private:
  void run();
  void wake_current();

  Util::Clock& clock_;
  expiry on_expiry_;
  mutable boost::mutex mutex_;
  boost::condition_variable changed_;
  unsigned generation_ = 0;
  std::optional<Util::Clock::duration> armed_;
  std::shared_ptr<Util::WaitCancel> current_;
  bool quit_ = false;
  boost::thread thread_;
};

}  // namespace TeCore::Transport
