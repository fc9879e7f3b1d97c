/*
 * Stores requests under one lock and lets a thread wait until enough of them are held.
 */
#include "request_log.h"

namespace kilvo::dev {

void RequestLog::add(RecordedRequest request) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  // Notified after the unlock, so that a woken waiter does not run straight into a held mutex.
  added_.notify_all();
}

std::vector<RecordedRequest> RequestLog::all() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t RequestLog::size() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void RequestLog::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// Counts what the log holds now, so after clear() the count starts from zero.
bool RequestLog::wait_for(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return added_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

}  // namespace kilvo::dev
