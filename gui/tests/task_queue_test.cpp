// The GUI task queue: order across threads, tasks queued while a pass runs,
// tasks for elements that are gone, modal windows, and the queue at shutdown.
#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>
#include <functional>
#include <string>
#include <vector>

#include "base/core_links.h"
#include "base/gui_task.h"
#include "base/gui_task_queue.h"
#include "base/window_messages.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui {
namespace {

std::vector<std::string> journal;
int live_tasks = 0;

// Records its name when it runs and counts its own life.
class named_task : public tvr_gui_task {
 public:
  explicit named_task(std::string name, std::function<void()> then = {})
      : name_(std::move(name)), then_(std::move(then)) {
    ++live_tasks;
  }
  ~named_task() override { --live_tasks; }
  void run() override {
    journal.push_back(name_);
    if (then_) then_();
  }

 private:
  std::string name_;
  std::function<void()> then_;
};

// Writes its text into the element it was made for.
class set_text_task : public tvr_monitored_task {
 public:
  set_text_task(monitor_token token, std::string text) : tvr_monitored_task(token), text_(std::move(text)) {
    ++live_tasks;
  }
  ~set_text_task() override { --live_tasks; }

 protected:
  void run_on_element(const engine::dom::Element& element) override {
    engine::dom::Element(element).set_text(text_);
  }

 private:
  std::string text_;
};

class TaskQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    live_tasks = 0;
    ASSERT_TRUE(bench_.load_page(PAGE_SIGN_IN));
  }
  testing::GuiBench bench_;
};

TEST_F(TaskQueue, ThreadsQueueInOrderAndATaskQueuedByATaskRunsInTheSamePass) {
  // Each worker queues after the one before it, so the order is A, B, C.
  auto queue_from_thread = [](tvr_gui_task* task) { boost::thread([task] { post_gui_task(task); }).join(); };
  queue_from_thread(new named_task("A"));
  queue_from_thread(new named_task("B", [] { post_gui_task(new named_task("B2")); }));
  queue_from_thread(new named_task("C"));
  EXPECT_TRUE(journal.empty()) << "tasks run only on the GUI thread's loop";

  // The first wake runs everything, B2 included; the later wakes find the
  // queue empty.
  std::vector<std::size_t> done_at_wake;
  bench_.on_frame_message = [&](const engine::loop::Message& m) {
    if (m.message == WM_NULL) done_at_wake.push_back(journal.size());
  };
  bench_.pump();
  EXPECT_EQ(journal, (std::vector<std::string>{"A", "B", "C", "B2"}));
  EXPECT_EQ(live_tasks, 0);
  EXPECT_EQ(done_at_wake, (std::vector<std::size_t>{4, 4, 4, 4}));
}

TEST_F(TaskQueue, ATaskForAReplacedPageDoesNothingAndIsFreed) {
  monitor_token token = monitor_table::instance().watch(bench_.find("#progress>.content"));
  post_gui_task(new set_text_task(token, "stale"));
  bench_.page().view().load_page(PAGE_SIGN_IN);  // the old page's elements are gone
  bench_.pump();
  EXPECT_EQ(live_tasks, 0);
  EXPECT_EQ(bench_.text("#progress>.content"), "");
  EXPECT_FALSE(monitor_table::instance().alive(token));
}

TEST_F(TaskQueue, AWorkersResultReachesItsElementThroughATask) {
  bench_.core().open_session();
  bench_.pump();  // the sign-in page shows its own progress text first
  const std::size_t stored = bench_.core()
                                 .model()
                                 .account(bench_.core().model().account_names().front())
                                 ->address_book.contacts()
                                 .size();
  auto service = core().make_contact_service();
  monitor_token token = monitor_table::instance().watch(bench_.find("#progress>.content"));
  testing::callback_latch answered;
  // The callback copies the payload and holds only the token.
  service->on_success = [token, &answered](boost::any value) {
    auto contacts = boost::any_cast<std::vector<TeCore::Mdl::Contact>>(value);
    post_gui_task(new set_text_task(token, std::to_string(contacts.size()) + " contacts"));
    answered.arrive();
  };
  service->getContactsAsync(0);
  ASSERT_TRUE(answered.wait(1));
  bench_.pump();
  EXPECT_EQ(bench_.text("#progress>.content"), std::to_string(stored) + " contacts");
}

TEST_F(TaskQueue, PostEventTaskDeliversToALiveElementOnly) {
  struct event_log : engine::events::EventHandler {
    std::vector<unsigned> codes;
    bool on_event(const engine::dom::Element&, engine::events::BehaviorEvent& event) override {
      if (!event.sinking()) codes.push_back(event.cmd);
      return false;
    }
  } log;
  bench_.page().view().attach_window_handler(&log, engine::events::kBehaviorGroup);
  post_gui_task(new post_event_task(monitor_table::instance().watch(bench_.find("#main")), 304));
  bench_.pump();
  engine::dom::Element gone = bench_.find("#error");
  monitor_token stale = monitor_table::instance().watch(gone);
  gone.remove();
  post_gui_task(new post_event_task(stale, 311));
  bench_.pump();
  bench_.page().view().detach_window_handler(&log);
  EXPECT_EQ(log.codes, std::vector<unsigned>{304});
}

TEST_F(TaskQueue, AModalBoxDefersTasksUntilItCloses) {
  bench_.open_modal_box();
  boost::thread([] { post_gui_task(new named_task("after box")); }).join();
  // Messages to the box itself still flow; the frame's wake waits.
  bench_.loop().post({0, WM_NULL, 0, 0});
  bench_.pump();
  EXPECT_TRUE(journal.empty());
  bench_.close_modal_box();
  EXPECT_EQ(journal, std::vector<std::string>{"after box"});
}

TEST_F(TaskQueue, TasksLeftAtShutdownAreDeletedWithoutRunning) {
  post_gui_task(new named_task("never"));
  post_gui_task(new named_task("never either"));
  bench_.dispatch().shutdown();
  EXPECT_EQ(live_tasks, 0);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(gui_task_queue::instance().empty());
  // After shutdown a late worker's task wakes nothing and waits to be discarded.
  post_gui_task(new named_task("late"));
  bench_.pump();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(gui_task_queue::instance().discard_all(), 1u);
}

}  // namespace
}  // namespace TeGui
