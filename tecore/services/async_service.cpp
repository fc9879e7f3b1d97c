/*
 * Keeps one worker thread that cancel can interrupt; success, when called on that thread, turns a
 * pending interrupt into on_cancelled instead of on_success.
 */
#include "tecore/services/async_service.h"

#include <boost/thread/locks.hpp>

namespace TeCore::Svc {

AsyncService::AsyncService() = default;

AsyncService::~AsyncService() {
  if (worker.joinable()) worker.detach();
}

void AsyncService::cancel() {
  boost::lock_guard<boost::mutex> lock(worker_mutex_);
  if (worker.joinable()) worker.interrupt();
}

void AsyncService::success(boost::any value) {
  try {
    boost::this_thread::interruption_point();
    // An interruption thrown inside on_success is caught below too, so both callbacks can run.
    if (on_success) on_success(value);
  } catch (const boost::thread_interrupted&) {
    cancelled();
  }
}

void AsyncService::cancelled() {
  if (on_cancelled) on_cancelled();
}

void AsyncService::keep_worker(boost::thread thread) {
  boost::lock_guard<boost::mutex> lock(worker_mutex_);
  // The replaced thread runs on, beyond the reach of cancel.
  if (worker.joinable()) worker.detach();
  worker = std::move(thread);
}

}  // namespace TeCore::Svc
