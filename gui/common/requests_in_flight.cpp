/*
 * Keeps a process-wide count of open requests and a change number under one mutex, waking waiters
 * after each update.
 */
#include "common/requests_in_flight.h"

namespace TeGui {

requests_in_flight& requests_in_flight::instance() {
  static requests_in_flight counter;
  return counter;
}

void requests_in_flight::started() {
  {
    std::lock_guard lock(mutex_);
    ++count_;
    ++changes_;
  }
  changed_.notify_all();
}

void requests_in_flight::finished() {
  {
    std::lock_guard lock(mutex_);
    --count_;
    ++changes_;
  }
  changed_.notify_all();
}

int requests_in_flight::count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::uint64_t requests_in_flight::changes() const {
  std::lock_guard lock(mutex_);
  return changes_;
}

bool requests_in_flight::wait_for_change(std::uint64_t seen,
                                         std::chrono::steady_clock::time_point until) const {
  std::unique_lock lock(mutex_);
  // The number is compared, not the count: a start and a finish between two looks leave the count
  // equal but move the number by two.
  return changed_.wait_until(lock, until, [&] { return changes_ != seen; });
}

}  // namespace TeGui
