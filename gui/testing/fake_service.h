#pragma once
// The common part of the bench's service doubles: each operation records its
// call and answers on a worker thread of its own through the service's
// callbacks, as the real services do. A test can hold the answers and
// release them when it chooses, to put a reply in flight while the page
// changes.

#include <boost/smart_ptr/enable_shared_from_this.hpp>
#include <boost/thread/thread.hpp>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "tecore/services/async_service.h"

namespace TeGui::testing {

class fake_service : public TeCore::Svc::AsyncService, public boost::enable_shared_from_this<fake_service> {
 public:
  // While held, answers wait on their workers until `release`.
  void hold_replies();
  void release();
  // Blocks until `count` answers have finished their callbacks.
  void wait_answered(int count);
  std::vector<std::string> calls() const;

 protected:
  // Records `call` and starts the worker that answers with `result`
  // (on_success) or, when `failed`, with the failure text.
  boost::thread answer(std::string call, boost::any result, bool failed = false);

 private:
  void wait_release();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int answered_ = 0;
  std::vector<std::string> calls_;
};

}  // namespace TeGui::testing
