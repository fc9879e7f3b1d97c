// The request adapter: which replies reach their owner (the newest, every
// one, none after `forget` or after the owner went, none for an element
// that went), how requests are counted while out, and what a watched one
// delivers. The test thread plays
// the service's worker; the GUI task queue is run by hand.
#include "common/request_adapter.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>
#include <memory>
#include <string>
#include <vector>

#include "base/gui_task_queue.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui {
namespace {

struct recorder {
  std::vector<std::string> got;
  request_adapter<recorder> requests{*this};
};
using adapter = request_adapter<recorder>;

adapter::reply_reader record(std::string prefix) {
  return adapter::payload<std::string>(
      [prefix](recorder& owner, std::string value) { owner.got.push_back(prefix + value); });
}

class RequestAdapterTest : public ::testing::Test {
 protected:
  ~RequestAdapterTest() override { gui_task_queue::instance().discard_all(); }
  static int out() { return requests_in_flight::instance().count(); }
};

// Two requests are started, the later answered first or last; which of the
// replies reach the owner.
TEST_F(RequestAdapterTest, DeliversByPolicy) {
  struct row {
    const char* name;
    adapter::policy kind;
    bool later_answers_first;
    bool forget_before_answers;
    std::vector<std::string> expected;
  };
  const row rows[] = {
      {"newest, in order", adapter::policy::newest, false, false, {"ok:second"}},
      {"newest, later answers first", adapter::policy::newest, true, false, {"ok:second"}},
      {"every, in order", adapter::policy::every, false, false, {"ok:first", "ok:second"}},
      {"every, later answers first", adapter::policy::every, true, false, {"ok:second", "ok:first"}},
      {"newest, forgotten", adapter::policy::newest, false, true, {}},
      {"every, forgotten", adapter::policy::every, false, true, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    recorder owner;
    TeCore::Svc::AsyncService first, second;
    const int before = out();
    owner.requests.start(first, record("ok:"), record("failed:"), r.kind);
    owner.requests.start(second, record("ok:"), record("failed:"), r.kind);
    EXPECT_EQ(out(), before + 2);
    if (r.forget_before_answers) owner.requests.forget();
    if (r.later_answers_first) {
      second.on_success(std::string("second"));
      first.on_success(std::string("first"));
    } else {
      first.on_success(std::string("first"));
      second.on_success(std::string("second"));
    }
    EXPECT_EQ(out(), before);
    EXPECT_TRUE(owner.got.empty()) << "delivered on the worker";
    run_gui_tasks();
    EXPECT_EQ(owner.got, r.expected);
  }
}

// Every way a request ends takes it off the count; a failure is delivered
// only when there is a reader for it.
TEST_F(RequestAdapterTest, CountsUntilEveryEnd) {
  struct row {
    const char* name;
    bool with_failure_reader;
    void (*end)(TeCore::Svc::AsyncService&);
    std::vector<std::string> expected;
  };
  const row rows[] = {
      {"success", true, [](TeCore::Svc::AsyncService& s) { s.on_success(std::string("x")); }, {"ok:x"}},
      {"failure", true, [](TeCore::Svc::AsyncService& s) { s.on_failure(std::string("y")); }, {"failed:y"}},
      {"failure, no reader", false, [](TeCore::Svc::AsyncService& s) { s.on_failure(std::string("y")); }, {}},
      {"cancelled", true, [](TeCore::Svc::AsyncService& s) { s.on_cancelled(); }, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    recorder owner;
    TeCore::Svc::AsyncService service;
    const int before = out();
    owner.requests.start(service, record("ok:"),
                         r.with_failure_reader ? record("failed:") : adapter::reply_reader());
    EXPECT_EQ(out(), before + 1);
    r.end(service);
    EXPECT_EQ(out(), before);
    run_gui_tasks();
    EXPECT_EQ(owner.got, r.expected);
  }
}

// A watched request is not counted; each handler given delivers, and a
// handler not given is left as the caller set it.
TEST_F(RequestAdapterTest, WatchedRequestsDeliverWhatTheyReportUncounted) {
  recorder owner;
  TeCore::Svc::AsyncService service;
  bool own_success = false;
  service.on_success = [&own_success](boost::any) { own_success = true; };
  const int before = out();
  owner.requests.watch(service, {}, record("failed:"), [](recorder& o) { o.got.push_back("cancelled"); });
  EXPECT_EQ(out(), before);
  service.on_success(boost::any());
  service.on_failure(std::string("y"));
  service.on_cancelled();
  EXPECT_TRUE(own_success);
  EXPECT_TRUE(owner.got.empty()) << "delivered on the worker";
  run_gui_tasks();
  EXPECT_EQ(owner.got, (std::vector<std::string>{"failed:y", "cancelled"}));
}

// A reply queued for an owner that is gone, or for an element that is gone,
// is dropped without running.
TEST_F(RequestAdapterTest, DropsRepliesOfWhatWent) {
  TeCore::Svc::AsyncService service;
  auto owner = std::make_unique<recorder>();
  owner->requests.start(service,
                        adapter::ignoring_value([](recorder&) { ADD_FAILURE() << "reached a gone owner"; }));
  service.on_success(boost::any());
  owner.reset();
  run_gui_tasks();

  testing::GuiBench bench;
  ASSERT_TRUE(bench.load_page(PAGE_SIGN_IN));
  engine::dom::Element element = bench.find("#error");
  recorder bound;
  bound.requests.bind(monitor_table::instance().watch(element));
  TeCore::Svc::AsyncService element_service;
  bound.requests.start(element_service, record("ok:"));
  element_service.on_success(std::string("late"));
  element.remove();
  run_gui_tasks();
  EXPECT_TRUE(bound.got.empty());
}

}  // namespace
}  // namespace TeGui
