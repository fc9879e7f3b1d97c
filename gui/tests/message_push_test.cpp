// A message the phone receives reaches the list through the whole road:
// the demo account signs in over TLS to the simulator, the main page lists
// its conversations, the simulated phone receives an SMS and pushes it on
// the long poll, and the core's new-message signal brings it to the top.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/core_links.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/host/headless_window_host.h"
#include "engine/page/page_view.h"
#include "engine/testing/scripted_message_boxes.h"
#include "main/main_view.h"
#include "road_fixture.h"
#include "signin/sign_in_slot.h"
#include "tecore/services/contact_service.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui::testing {
namespace {

class MessagePushTest : public road_fixture {
 protected:
  ~MessagePushTest() override { bench.sessions().logoff(); }

  void start() {
    open_main_view({100, 100, 350, 700});
    bench.pump();
  }

  void type(std::string_view selector, std::string_view typed) {
    page().set_focus(find(selector));
    for (char c : typed) page().key(engine::events::kKeyChar, static_cast<unsigned char>(c));
    bench.pump();
  }
  void sign_in() {
    type("#text-phone", "demo");
    type("#text-password", "demo123");
    page().mouse(engine::events::kMouseDown, find("#btn-login"));
    page().mouse(engine::events::kMouseUp, find("#btn-login"));
    bench.pump();
  }
  // The number and body of the list's first row, or empty texts.
  std::pair<std::string, std::string> first_row() {
    auto row = find("#message-list [role=option]");
    if (!row) return {};
    return {engine::css::select_first(row, ".from-title").attribute("title"),
            engine::css::select_first(row, ".message-txt").text()};
  }
};

TEST_F(MessagePushTest, AnSmsThePhoneReceivesComesOnTopOfTheConversations) {
  start();
  sign_in();
  ASSERT_TRUE(settle([this] { return page_id() == PAGE_MAIN; }));
  ASSERT_TRUE(settle([this] { return !first_row().first.empty(); })) << "no conversations";
  const auto before = first_row();
  ASSERT_NE(before.first, "13900005555");

  road.phone(u"demo").receive_sms(u"13900005555", u"pushed <hello> & more");
  ASSERT_TRUE(settle([this] { return first_row().first == "13900005555"; }))
      << "the top row is still " << first_row().first;
  EXPECT_EQ(first_row().second, "pushed <hello> & more");
  EXPECT_EQ(engine::css::select_first(find("#message-list [role=option]"), ".from-title").text(),
            "13900005555");
  // The one before it moved down to the second row.
  auto rows = engine::css::select_all(page().root(), "#message-list [role=option]");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(engine::css::select_first(rows[1], ".from-title").attribute("title"), before.first);
}

// A contact the phone's synchronisation brought, with no push of its own,
// names its conversation once the phone reports the synchronisation over:
// the end fetches the address book again.
TEST_F(MessagePushTest, AContactTheSyncAddedNamesItsRowAfterTheFinalReport) {
  start();
  sign_in();
  ASSERT_TRUE(settle([this] { return page_id() == PAGE_MAIN; }));
  road.phone(u"demo").receive_sms(u"13900006666", u"谁呀");
  ASSERT_TRUE(settle([this] { return first_row().first == "13900006666"; }));
  const auto sender = [this] {
    return engine::css::select_first(find("#message-list [role=option]"), ".from-title").text();
  };
  ASSERT_TRUE(settle([&] { return !TeCore::Svc::ContactService::refresh_under_way(); }));
  EXPECT_EQ(sender(), "13900006666");
  bench.core().model().change(u"demo", [](kilvo::dev::model::Account& account) {
    account.address_book.put_contact({0,
                                      u"同",
                                      u"步",
                                      u"同步",
                                      u"tong bu",
                                      {{0, kilvo::dev::model::kFieldTelephone, {6}, u"", u"13900006666"}}});
  });
  road.phone(u"demo").report_contact_sync(1, 0);
  EXPECT_TRUE(settle([&] { return sender() == "同步"; })) << "the row still shows " << sender();
}

}  // namespace
}  // namespace TeGui::testing
