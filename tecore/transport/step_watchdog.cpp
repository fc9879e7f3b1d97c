/*
 * One thread waits out the current step's limit and reports its expiry unless the step was
 * replaced or disarmed. State changes happen under mutex_, and the thread is woken where it
 * sleeps: on changed_ when idle, through current_ when timing.
 */
#include "step_watchdog.h"

#include <boost/thread/locks.hpp>

namespace TeCore::Transport {

step_watchdog::step_watchdog(Util::Clock& clock, expiry on_expiry)
    : clock_(clock), on_expiry_(std::move(on_expiry)) {}

step_watchdog::~step_watchdog() {
  {
    boost::lock_guard<boost::mutex> lock(mutex_);
    quit_ = true;
    armed_.reset();
    wake_current();
    changed_.notify_all();
  }
  // Joined after the lock is released, since run() needs the lock to see quit_. The join also
  // waits for a callback in progress.
  if (thread_.joinable()) thread_.join();
}

unsigned step_watchdog::arm(Util::Clock::duration limit) {
  boost::lock_guard<boost::mutex> lock(mutex_);
  // Started on first use: a watchdog built at library load starts nothing.
  if (!thread_.joinable()) thread_ = boost::thread([this] { run(); });
  ++generation_;
  armed_ = limit;
  wake_current();
  changed_.notify_all();
  return generation_;
}

void step_watchdog::disarm() {
  boost::lock_guard<boost::mutex> lock(mutex_);
  ++generation_;
  armed_.reset();
  wake_current();
}

unsigned step_watchdog::generation() const {
  boost::lock_guard<boost::mutex> lock(mutex_);
  return generation_;
}

void step_watchdog::wake_current() {
  if (current_) current_->wake();
}

void step_watchdog::run() {
  boost::unique_lock<boost::mutex> lock(mutex_);
  for (;;) {
    while (!quit_ && !armed_) changed_.wait(lock);
    if (quit_) return;
    const unsigned generation = generation_;
    const Util::Clock::duration limit = *armed_;
    // Each wait gets a fresh WaitCancel, because a wake sticks. It is published before the unlock,
    // so an arm or disarm that comes before wait_for begins still ends that wait.
    auto cancel = std::make_shared<Util::WaitCancel>();
    current_ = cancel;
    lock.unlock();
    const bool expired = clock_.wait_for(limit, *cancel);
    lock.lock();
    if (current_ == cancel) current_.reset();
    // If generation 1 expires just as disarm() moves to 2, the expiry is dropped here, and armed_
    // is left alone because it may already hold a newer step's limit.
    if (!expired || generation != generation_ || quit_) continue;
    armed_.reset();
    lock.unlock();
    on_expiry_(generation);
    lock.lock();
  }
}

}  // namespace TeCore::Transport
