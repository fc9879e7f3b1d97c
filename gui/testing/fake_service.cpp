/*
 * Records each call on the caller's thread, then answers it on a new worker that waits while
 * replies are held, runs a callback and counts itself as answered. One mutex and one condition
 * variable serve both the hold and the count.
 */
#include "testing/fake_service.h"

namespace TeGui::testing {

void fake_service::hold_replies() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void fake_service::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

void fake_service::wait_answered(int count) {
  std::unique_lock lock(mutex_);
  // The count runs from construction, so a second wait must include the answers already seen.
  changed_.wait(lock, [&] { return answered_ >= count; });
}

std::vector<std::string> fake_service::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void fake_service::wait_release() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !held_; });
}

boost::thread fake_service::answer(std::string call, boost::any result, bool failed) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  return boost::thread([owner = shared_from_this(), result = std::move(result), failed]() mutable {
    // Out of the functor, which a kept thread handle keeps alive: the
    // service must not own itself through its own worker.
    boost::shared_ptr<fake_service> self = std::move(owner);
    self->wait_release();
    if (failed) {
      if (self->on_failure) self->on_failure(result);
    } else if (self->on_success) {
      self->on_success(result);
    }
    {
      // Counted after the callback has returned, and also when no callback was set, so a waiter
      // never wakes in the middle of one.
      std::lock_guard lock(self->mutex_);
      ++self->answered_;
    }
    self->changed_.notify_all();
  });
}

}  // namespace TeGui::testing
