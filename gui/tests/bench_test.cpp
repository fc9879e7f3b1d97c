// The bench's own helpers: input aimed by selector reaches the bound control,
// the real services answer from the simulator's demo data, replies can be
// held until the test releases them, and failures can be scripted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core_links.h"
#include "base/element_monitor.h"
#include "base/gui_task.h"
#include "base/gui_task_queue.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui {
namespace {

class probe : public engine::events::Behavior {
 public:
  explicit probe(engine::events::BehaviorRegistry& registry)
      : Behavior("probe",
                 engine::events::kMouseGroup | engine::events::kKeyGroup | engine::events::kBehaviorGroup,
                 registry) {}
  bool on_mouse(const engine::dom::Element& self, engine::events::MouseEvent& event) override {
    if (!event.sinking() && event.cmd == engine::events::kMouseUp)
      log.push_back("up " + self.attribute("id"));
    return false;
  }
  bool on_key(const engine::dom::Element&, engine::events::KeyEvent& event) override {
    if (!event.sinking() && event.cmd == engine::events::kKeyChar) typed += static_cast<char>(event.key_code);
    return false;
  }
  bool on_event(const engine::dom::Element&, engine::events::BehaviorEvent& event) override {
    if (!event.sinking() && event.cmd == engine::events::kMenuItemClick)
      log.push_back("menu " + event.target.attribute("id"));
    return false;
  }
  std::vector<std::string> log;
  std::string typed;
};

TEST(GuiBench, InputHelpersReachTheBoundControl) {
  testing::GuiBench bench;
  probe control(bench.registry());
  ASSERT_TRUE(bench.page().load(R"(<html><head><style>.p { behavior: probe; }</style></head><body>
    <div #box .p><button #ok>OK</button><input type=text #name>
    <menu .context><li #item7 id=item7>open</li></menu></div></body></html>)"));
  bench.click("#ok");
  bench.type("#name", "abc");
  bench.pick_menu_item("#item7");
  EXPECT_EQ(control.log, (std::vector<std::string>{"up box", "menu item7"}));
  EXPECT_EQ(control.typed, "abc");
  EXPECT_EQ(bench.text("#ok"), "OK");
  bench.page().load("<html></html>");  // the probe goes before the bench
}

// Records what it was given, on the GUI thread.
class page_task : public tvr_gui_task {
 public:
  page_task(std::vector<std::size_t>& pages, TeCore::Svc::page_thread page)
      : pages_(pages), page_(std::move(page)) {}
  void run() override { pages_.push_back(page_.data.size()); }

 private:
  std::vector<std::size_t>& pages_;
  TeCore::Svc::page_thread page_;
};

// The real message service reads the demo account's conversations from the
// simulator; a held answer comes only when released.
TEST(GuiBench, TheRealServiceAnswersFromTheDemoDataWhenReleased) {
  testing::GuiBench bench;
  bench.core().open_session();
  ASSERT_TRUE(bench.sessions().is_logged_in());
  auto service = core().make_message_service();
  std::vector<std::size_t> pages;
  service->on_success = [&pages](boost::any value) {
    post_gui_task(new page_task(pages, boost::any_cast<TeCore::Svc::page_thread>(value)));
  };
  bench.core().hold_replies();
  boost::thread worker = service->getThreadsAsync(0, 10);
  ASSERT_TRUE(bench.core().wait_held(1));
  bench.pump();
  EXPECT_TRUE(pages.empty());
  bench.core().release_replies();
  worker.join();
  bench.pump();
  EXPECT_EQ(pages, std::vector<std::size_t>{10});  // the demo holds more than one page
}

// Writes its text into the element it was made for.
class set_text_task : public tvr_monitored_task {
 public:
  set_text_task(monitor_token token, std::string text) : tvr_monitored_task(token), text_(std::move(text)) {}

 protected:
  void run_on_element(const engine::dom::Element& element) override {
    engine::dom::Element(element).set_text(text_);
  }

 private:
  std::string text_;
};

// A real answer held at the simulator until the page it was asked for is
// gone: it arrives, finds no element and changes nothing.
TEST(GuiBench, AHeldReplyArrivingAfterThePageWasReplacedDoesNothing) {
  testing::GuiBench bench;
  bench.core().open_session();
  ASSERT_TRUE(bench.load_page(PAGE_SIGN_IN));
  monitor_token token = monitor_table::instance().watch(bench.find("#progress>.content"));
  auto service = core().make_contact_service();
  testing::callback_latch answered;
  service->on_success = [token, &answered](boost::any value) {
    const auto contacts = boost::any_cast<std::vector<TeCore::Mdl::Contact>>(value);
    post_gui_task(new set_text_task(token, std::to_string(contacts.size()) + " contacts"));
    answered.arrive();
  };
  // The bench reads the book when its session opens: out of date again, the
  // read asks the simulator, whose answer is held.
  TeCore::Svc::ContactService::invalid_data();
  bench.core().hold_replies();
  service->getContactsAsync(0);
  ASSERT_TRUE(bench.core().wait_held(1));
  ASSERT_TRUE(bench.load_page(PAGE_SIGN_IN));  // the element the answer was for goes
  bench.core().release_replies();
  ASSERT_TRUE(answered.wait(1));
  bench.pump();
  EXPECT_FALSE(monitor_table::instance().alive(token));
  EXPECT_EQ(bench.text("#progress>.content"), "");
  EXPECT_TRUE(gui_task_queue::instance().empty());
}

// Failures the simulator is told to give reach the service's failure
// callback as the core words them.
TEST(GuiBench, ScriptedFailuresReachTheFailureCallback) {
  testing::GuiBench bench;
  bench.core().open_session();
  auto service = core().make_message_service();
  std::u16string failure;
  service->on_failure = [&failure](boost::any value) { failure = boost::any_cast<std::u16string>(value); };
  bench.core().service().push_path_reply("/loadThreads.php", kilvo::dev::Reply::status_only(500));
  service->getThreadsAsync(0, 10).join();
  EXPECT_EQ(failure, u"invalid data");
  bench.core().service().set_refusing(kilvo::dev::Listener::query, true);
  service->getThreadsAsync(0, 10).join();
  EXPECT_EQ(failure, u"网络错误");
}

}  // namespace
}  // namespace TeGui
