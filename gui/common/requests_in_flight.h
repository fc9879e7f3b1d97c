#pragma once
// How many requests of the GUI are out: counted from the moment one starts
// until its reply is queued for the GUI thread or it is cancelled. The
// count is process-wide, so that a test can wait for the whole GUI to be
// quiet on one condition instead of one counter per list.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace TeGui {

class requests_in_flight {
 public:
  static requests_in_flight& instance();

  // Any thread.
  void started();
  void finished();
  int count() const;
  // Grows with every start and finish: a waiter compares it to learn that
  // something happened since it last looked.
  std::uint64_t changes() const;
  // Blocks until `changes()` differs from `seen` or `until` has come; true
  // when it differs.
  bool wait_for_change(std::uint64_t seen, std::chrono::steady_clock::time_point until) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int count_ = 0;
  std::uint64_t changes_ = 0;
};

}  // namespace TeGui
