// Workers finish requests while the GUI thread replaces the page their
// results were meant for. Under ThreadSanitizer this shows that no engine
// call happens off the GUI thread: the service callbacks hold only monitor
// tokens and die on their workers, and every task is run and freed on the
// GUI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/core_links.h"
#include "base/gui_task.h"
#include "base/gui_task_queue.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui {
namespace {

std::thread::id gui_thread;
std::atomic<int> live_tasks{0};
std::atomic<int> freed_off_gui_thread{0};

class count_task : public tvr_monitored_task {
 public:
  explicit count_task(monitor_token token) : tvr_monitored_task(token) { ++live_tasks; }
  ~count_task() override {
    --live_tasks;
    if (std::this_thread::get_id() != gui_thread) ++freed_off_gui_thread;
  }

 protected:
  void run_on_element(const engine::dom::Element& element) override {
    engine::dom::Element target = element;
    target.set_text(std::to_string(std::stoi("0" + target.text()) + 1));
  }
};

TEST(TaskRace, ResultsRacingAPageReplacementTouchNoElementOffTheGuiThread) {
  gui_thread = std::this_thread::get_id();
  testing::GuiBench bench;
  bench.core().open_session();
  ASSERT_TRUE(bench.load_page(PAGE_SIGN_IN));

  constexpr int kRounds = 20;
  constexpr int kWorkersPerRound = 8;
  for (int round = 0; round < kRounds; ++round) {
    monitor_token token = monitor_table::instance().watch(bench.find("#progress>.content"));
    std::vector<boost::thread> workers;
    for (int i = 0; i < kWorkersPerRound; ++i) {
      auto service = core().make_contact_service();
      service->on_success = [token](boost::any) { post_gui_task(new count_task(token)); };
      service->on_grouped_contacts = service->on_success;
      // The worker holds the last owner: the service dies on it.
      workers.push_back(service->getGroupedContactsAsync());
    }
    bench.pump();
    if (round % 2 == 0) bench.load_page(PAGE_SIGN_IN);  // the target goes while results arrive
    for (auto& worker : workers) worker.join();
    bench.pump();
  }
  bench.pump();
  EXPECT_EQ(live_tasks.load(), 0);
  EXPECT_EQ(freed_off_gui_thread.load(), 0);
}

}  // namespace
}  // namespace TeGui
