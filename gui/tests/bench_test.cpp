// The bench's own helpers: input aimed by selector reaches the bound control,
// and the service doubles answer from their tables, holding replies until
// the test releases them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gui_task.h"
#include "app/gui_task_queue.h"
#include "testing/fake_contact_service.h"
#include "testing/fake_message_service.h"
#include "testing/gui_bench.h"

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

// Records the page it was given.
class page_task : public tvr_gui_task {
 public:
  page_task(std::vector<int>& pages, TeCore::Svc::page_thread page) : pages_(pages), page_(std::move(page)) {}
  void run() override { pages_.push_back(page_.cur_page * 100 + static_cast<int>(page_.data.size())); }

 private:
  std::vector<int>& pages_;
  TeCore::Svc::page_thread page_;
};

TEST(GuiBench, AHeldReplyArrivesOnlyWhenReleased) {
  testing::GuiBench bench;
  std::vector<TeCore::Mdl::MessageThread> threads(12);
  threads[3].id = 44;
  threads[3].number = u"+8613800138000";
  auto service = boost::make_shared<testing::FakeMessageService>(
      threads, std::map<int, std::vector<TeCore::Mdl::Message>>{}, 10);
  std::vector<int> pages;
  service->on_success = [&pages](boost::any value) {
    post_gui_task(new page_task(pages, boost::any_cast<TeCore::Svc::page_thread>(value)));
  };
  service->hold_replies();
  service->getThreadsAsync(1).detach();
  bench.pump();
  EXPECT_TRUE(pages.empty());
  service->release();
  service->wait_answered(1);
  bench.pump();
  EXPECT_EQ(pages, std::vector<int>{102});  // page 1 holds the last two of twelve
  EXPECT_EQ(service->calls(), std::vector<std::string>{"getThreadsAsync 1"});
  EXPECT_EQ(service->FindThreadId(u"+8613800138000"), 44);
  EXPECT_EQ(service->FindThreadId(u"13800138000"), 0);
}

TEST(GuiBench, ContactDoubleLooksUpByNumberKeyAndFailsOnDemand) {
  TeCore::Mdl::Contact ann;
  ann.id = 5;
  ann.fields.resize(1);
  ann.fields[0].data.value = u"+8613800138000";
  ann.fields[0].setVCardType(TeCore::Zrp::FIELD_MOBILE);
  auto service = boost::make_shared<testing::FakeContactService>(std::vector<TeCore::Mdl::Contact>{ann});
  TeCore::Mdl::Contact found;
  service->getContactByFieldContent(found, u"13800138000");
  EXPECT_EQ(found.id, 5);
  TeCore::Mdl::Contact none;
  service->getContactByFieldContent(none, u"13900000000");
  EXPECT_EQ(none.id, 0);

  std::u16string failure;
  service->on_failure = [&failure](boost::any value) { failure = boost::any_cast<std::u16string>(value); };
  service->fail_next(u"网络错误");
  service->getContactsAsync(0);
  service->wait_answered(1);
  EXPECT_EQ(failure, u"网络错误");
}

}  // namespace
}  // namespace TeGui
