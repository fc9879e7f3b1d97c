#include "tecore/services/async_service.h"

#include <gtest/gtest.h>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <future>
#include <string>
#include <vector>

namespace TeCore::Svc {
namespace {

// A service whose operation waits for the test before it delivers, so that
// the test can cancel at a chosen moment. std::future is no interruption
// point, so only success() can notice the cancel.
class GateService : public AsyncService, public boost::enable_shared_from_this<GateService> {
 public:
  explicit GateService(std::shared_future<void> gate, std::promise<boost::thread::id>* destroyed = nullptr)
      : gate_(std::move(gate)), destroyed_(destroyed) {}
  ~GateService() {
    if (destroyed_) destroyed_->set_value(boost::this_thread::get_id());
  }

  void deliver(std::u16string text) {
    gate_.wait();
    success(text);
  }
  void deliverAsync(std::u16string text) { keep_worker(start_async(*this, &GateService::deliver, text)); }
  boost::thread deliver_returned(const std::u16string& text) {
    return start_async(*this, &GateService::deliver, text);
  }
  boost::thread::id worker_id() const { return worker.get_id(); }

 private:
  std::shared_future<void> gate_;
  std::promise<boost::thread::id>* destroyed_;
};

struct Calls {
  std::vector<std::string> names;
  std::promise<void> done;
  void attach(AsyncService& service) {
    service.on_success = [this](boost::any value) {
      names.push_back("success " + std::to_string(boost::any_cast<std::u16string>(value).size()));
      done.set_value();
    };
    service.on_cancelled = [this] {
      names.push_back("cancelled");
      done.set_value();
    };
  }
};

TEST(AsyncService, CancelBeforeSuccessCallsOnlyTheCancelledCallback) {
  std::promise<void> open;
  auto service = boost::make_shared<GateService>(open.get_future().share());
  Calls calls;
  calls.attach(*service);
  service->deliverAsync(u"abc");
  service->cancel();
  open.set_value();
  calls.done.get_future().wait();
  EXPECT_EQ(calls.names, std::vector<std::string>{"cancelled"});
}

TEST(AsyncService, UncancelledOperationDeliversItsCopyAndLateCancelChangesNothing) {
  std::promise<void> open;
  auto service = boost::make_shared<GateService>(open.get_future().share());
  Calls calls;
  calls.attach(*service);
  std::u16string text = u"abcd";
  service->deliverAsync(text);
  text.clear();  // the operation works on its own copy
  open.set_value();
  calls.done.get_future().wait();
  service->cancel();
  EXPECT_EQ(calls.names, std::vector<std::string>{"success 4"});
}

TEST(AsyncService, CancelDoesNothingForAReturnedThread) {
  std::promise<void> open;
  auto service = boost::make_shared<GateService>(open.get_future().share());
  Calls calls;
  calls.attach(*service);
  boost::thread thread = service->deliver_returned(u"xy");
  service->cancel();
  open.set_value();
  thread.join();
  EXPECT_EQ(calls.names, std::vector<std::string>{"success 2"});
}

TEST(AsyncService, WorkerHoldingTheLastOwnerDestroysTheServiceOnItsOwnThread) {
  std::promise<void> open;
  std::promise<boost::thread::id> destroyed;
  auto service = boost::make_shared<GateService>(open.get_future().share(), &destroyed);
  service->deliverAsync(u"z");
  const boost::thread::id worker = service->worker_id();
  service.reset();  // the GUI lets go; only the worker owns the service now
  open.set_value();
  auto destroyed_on = destroyed.get_future();
  ASSERT_EQ(destroyed_on.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(destroyed_on.get(), worker);
}

// Shutdown waits for the workers it can count: a thread that has been
// started but has not run a line yet must count already, or a wait at that
// moment ends early and the process-wide objects go while it runs.
TEST(AsyncService, AWorkerCountsFromItsStartUntilItsOperationEnds) {
  ASSERT_TRUE(Util::wait_for_workers(std::chrono::seconds(10)));  // earlier tests' threads
  for (int round = 0; round < 50; ++round) {
    std::promise<void> open;
    auto service = boost::make_shared<GateService>(open.get_future().share());
    boost::thread worker = service->deliver_returned(u"x");
    ASSERT_EQ(Util::running_workers(), 1u) << "round " << round;
    open.set_value();
    worker.join();
    ASSERT_EQ(Util::running_workers(), 0u) << "round " << round;
  }
}

}  // namespace
}  // namespace TeCore::Svc
