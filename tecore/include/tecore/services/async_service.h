#pragma once
// The base of every service object and the rules of the asynchronous
// pattern: an operation XAsync copies its arguments, takes a shared owner of
// its service, runs the synchronous X on a new thread and either returns that
// thread (the GUI detaches it) or keeps it in `worker`, where cancel() can
// interrupt it. Callbacks run on the worker thread.

#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "tecore/util/worker_count.h"

namespace TeCore::Svc {

class AsyncService {
 public:
  // Result callback; the payload type is fixed per operation.
  boost::function<void(boost::any)> on_success;
  // Failure callback; the payload is a wide string message (int 0 for the
  // update download).
  boost::function<void(boost::any)> on_failure;
  // Called instead of on_success when cancel() interrupted the operation.
  boost::function<void()> on_cancelled;

  AsyncService();
  // Detaches a kept thread (it runs on). May run on that very thread, when the
  // worker held the last owner, so it must never join.
  ~AsyncService();
  AsyncService(const AsyncService&) = delete;
  AsyncService& operator=(const AsyncService&) = delete;

  // Requests interruption of the kept thread when it is still joinable;
  // returns at once. Does nothing for operations that returned their thread.
  void cancel();

 protected:
  // Delivers a result: on_success unless the thread was interrupted before or
  // during the callback, in which case on_cancelled runs instead.
  void success(boost::any value);
  // Reports an interruption noticed elsewhere (an interruptible wait).
  void cancelled();
  // Keeps `thread` in `worker`, detaching the thread kept before.
  void keep_worker(boost::thread thread);

  boost::thread worker;

 private:
  boost::mutex worker_mutex_;  // cancel() and keep_worker() may race in tests
};

// Runs `operation(service, copies of args...)` on a new thread that holds a
// shared owner of `service` until the operation ends. The owner is dropped on
// the worker thread, so when it is the last one the service is destroyed
// there. The service must already be owned by a boost::shared_ptr. The thread
// counts as a running worker (Util::worker_scope) from before it is created
// until its operation ends, so that shutdown waiting for the workers cannot
// miss one that has been started but has not run yet.
template <class Service, class Operation, class... Args>
boost::thread start_async(Service& service, Operation operation, Args&&... args) {
  auto owner = boost::static_pointer_cast<Service>(service.shared_from_this());
  auto counted = std::make_unique<Util::worker_scope>();
  return boost::thread([owner = std::move(owner), counted = std::move(counted), operation,
                        ... copies = std::decay_t<Args>(std::forward<Args>(args))]() mutable {
    // Move the owner and the count out of the thread's functor: the functor
    // lives as long as any thread handle (a kept `worker` among them), which
    // would otherwise keep the service alive through its own handle.
    const std::unique_ptr<Util::worker_scope> running = std::move(counted);
    boost::shared_ptr<Service> self = std::move(owner);
    std::invoke(operation, *self, copies...);
  });
}

}  // namespace TeCore::Svc
