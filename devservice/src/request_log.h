#pragma once

// The recorder: every request a simulator has read, for the test thread to inspect.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "devservice/recorded_request.h"

namespace kilvo::dev {

class RequestLog {
 public:
  void add(RecordedRequest request);
  std::vector<RecordedRequest> all() const;
  std::size_t size() const;
  void clear();
  bool wait_for(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable added_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace kilvo::dev
