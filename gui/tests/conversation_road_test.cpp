// The conversation window against the service simulator with nothing faked:
// the demo account signs in over the real road, the main view opens a
// conversation, the user writes in page 1004's composer; the simulated
// phone sends, returns and receives, and every state reaches its bubble.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/core_links.h"
#include "engine/controls/controls.h"
#include "engine/controls/message_box.h"
#include "engine/css/selection.h"
#include "engine/events/key_codes.h"
#include "engine/host/headless_window_host.h"
#include "engine/page/page_view.h"
#include "engine/testing/scripted_message_boxes.h"
#include "main/main_view.h"
#include "road_fixture.h"
#include "signin/sign_in_slot.h"
#include "tecore/model/number_key.h"
#include "tecore/services/contact_service.h"
#include "tecore/util/utf.h"
#include "tecore/util/worker_count.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui::testing {
namespace {

namespace model = kilvo::dev::model;
namespace ev = engine::events;
using engine::dom::Element;

class ConversationRoad : public road_fixture {
 protected:
  ~ConversationRoad() override {
    bench.pump();
    if (view) view->close_thread_windows();
    bench.pump();
    TeCore::Util::wait_for_workers(std::chrono::seconds(60));
  }

  // The demo account on its main page.
  void sign_in() {
    open_main_view();
    bench.pump();
    engine::page::PageView& main = *windows.page(frame);
    type_into(main, engine::css::select_first(main.root(), "#text-phone"), u"demo");
    type_into(main, engine::css::select_first(main.root(), "#text-password"), u"demo123");
    Element button = engine::css::select_first(main.root(), "#btn-login");
    main.mouse(ev::kMouseDown, button);
    main.mouse(ev::kMouseUp, button);
    ASSERT_TRUE(settle([&] { return std::atoi(main.root().attribute("resource-id").c_str()) == PAGE_MAIN; }));
  }

  // The demo conversation with the most messages, opened by the main view.
  void open_busiest() {
    const model::MessageStore store = road_model().account(u"demo")->messages;
    std::size_t most = 0;
    for (const auto& [id, conversation] : store.conversations()) {
      const std::size_t count = store.conversation_messages(id).size();
      if (count > most) most = count, peer = conversation;
    }
    target = {peer.id, TeCore::Mdl::number_key(peer.number), peer.number, u"", 0, false};
    view->open_thread_window(target, engine::host::ShowState::normal);
    ASSERT_TRUE(settle([&] { return bubbles().size() >= 20; }));
  }
  model::Model& road_model() { return bench.core().model(); }

  thread_window& conversation() { return *view->conversations().find(target)->window; }
  engine::page::PageView& page() { return *windows.page(conversation().window()); }
  std::vector<Element> bubbles() {
    return engine::css::select_all(page().root(), "#message-view-panel > .message");
  }
  Element bubble_with(std::u16string_view body) {
    for (const Element& bubble : bubbles())
      if (bubble.attribute("raw-body") == TeCore::utf16_to_utf8(body)) return bubble;
    return {};
  }
  std::string status_of(std::u16string_view body) {
    Element bubble = bubble_with(body);
    return bubble.is_valid() ? bubble.attribute("msg-status") : "none";
  }
  // The id the service gave the send of `body`.
  std::uint32_t stored_id(std::u16string_view body) {
    const auto account = road_model().account(u"demo");
    for (const auto& [id, message] : account->messages.messages())
      if (message.direction == 1 && message.body == body) return static_cast<std::uint32_t>(id);
    return 0;
  }

  void type_into(engine::page::PageView& on, const Element& box, std::u16string_view text) {
    on.set_focus(box);
    for (char16_t c : text) on.key(ev::kKeyChar, c);
    bench.pump();
  }
  // Writes in the composer and sends with Ctrl+Enter.
  void write_and_send(std::u16string_view text) {
    Element box = engine::css::select_first(page().root(), "#message-input-panel > plaintext");
    type_into(page(), box, text);
    bench.advance(200);  // the composer counts after a pause
    page().key(ev::kKeyDown, ev::kVkEnter, ev::kCtrlKey);
    page().key(ev::kKeyUp, ev::kVkEnter, ev::kCtrlKey);
    bench.pump();
    EXPECT_EQ(engine::controls::value_text(box), "");
  }

  model::Conversation peer;
  thread_target target;
};

TEST_F(ConversationRoad, AReplyIsStoredSentByThePhoneAndShownDelivered) {
  sign_in();
  open_busiest();
  write_and_send(u"好的，明天见");
  ASSERT_TRUE(settle([&] { return status_of(u"好的，明天见") == "0"; })) << status_of(u"好的，明天见");
  const std::uint32_t id = stored_id(u"好的，明天见");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(bubble_with(u"好的，明天见").attribute("msg-id"), std::to_string(id));
  road.phone(u"demo").acknowledge_sms(id);
  EXPECT_TRUE(settle([&] { return status_of(u"好的，明天见") == "1"; })) << status_of(u"好的，明天见");
}

// Refused by the service: the failure note and its resend link; the resend
// goes out with the text as written and the failed bubble gives way.
TEST_F(ConversationRoad, ARefusedSendShowsTheFailureAndResendsOnTheLink) {
  sign_in();
  open_busiest();
  road.phone(u"demo").refuse_sends(true);
  write_and_send(u"看 http://a.example/x 吧");
  ASSERT_TRUE(settle([&] { return status_of(u"看 http://a.example/x 吧") == "2"; }))
      << status_of(u"看 http://a.example/x 吧");
  Element link =
      engine::css::select_first(bubble_with(u"看 http://a.example/x 吧"), ".rejected a[linkid=65]");
  ASSERT_TRUE(link.is_valid());
  EXPECT_EQ(stored_id(u"看 http://a.example/x 吧"), 0u);

  road.phone(u"demo").refuse_sends(false);
  page().send_event(link, ev::kHyperlinkClick, 0, link);
  ASSERT_TRUE(settle([&] { return status_of(u"看 http://a.example/x 吧") == "0"; })) << [&] {
    std::string seen;
    for (const Element& bubble : bubbles())
      seen += bubble.attribute("msg-status") + "/" + bubble.attribute("send-token") + " " +
              bubble.attribute("raw-body") + "\n";
    return seen;
  }();
  EXPECT_NE(stored_id(u"看 http://a.example/x 吧"), 0u);
  int copies = 0;
  for (const Element& bubble : bubbles())
    copies += bubble.attribute("raw-body") == "看 http://a.example/x 吧" ? 1 : 0;
  EXPECT_EQ(copies, 1);
}

// A code the protocol gives no meaning is a failure, as a refusal is: the
// bubble does not stay "being sent", it shows the note and its resend link.
TEST_F(ConversationRoad, ASendAnsweredWithAnUnknownCodeFails) {
  sign_in();
  open_busiest();
  road_model().change(u"demo", [](model::Account& account) { account.send_result = 7; });
  write_and_send(u"这条会失败");
  ASSERT_TRUE(settle([&] { return status_of(u"这条会失败") == "2"; })) << status_of(u"这条会失败");
  EXPECT_TRUE(engine::css::select_first(bubble_with(u"这条会失败"), ".rejected a[linkid=65]").is_valid());
  EXPECT_EQ(stored_id(u"这条会失败"), 0u);
}

// Two sends on their way at once: each acceptance, delivery and return
// lands on its own bubble.
TEST_F(ConversationRoad, TwoSendsInFlightKeepTheirOwnStates) {
  sign_in();
  open_busiest();
  bench.core().hold_replies();
  write_and_send(u"第一条");
  write_and_send(u"第二条");
  ASSERT_TRUE(bench.core().wait_held(2));
  ASSERT_TRUE(settle([&] { return status_of(u"第一条") == "4" && status_of(u"第二条") == "4"; }));
  const auto mark = [&](std::u16string_view body) {
    return engine::css::select_first(bubble_with(body), "picture[btnid=105]").attribute("title");
  };
  EXPECT_EQ(mark(u"第一条"), "发送中：删除");
  bench.core().release_replies();
  ASSERT_TRUE(settle([&] { return status_of(u"第一条") == "0" && status_of(u"第二条") == "0"; }));
  EXPECT_EQ(mark(u"第一条"), "删除");
  const std::uint32_t first = stored_id(u"第一条"), second = stored_id(u"第二条");
  ASSERT_NE(first, second);
  EXPECT_EQ(bubble_with(u"第一条").attribute("msg-id"), std::to_string(first));
  EXPECT_EQ(bubble_with(u"第二条").attribute("msg-id"), std::to_string(second));
  road.phone(u"demo").return_sms({second});
  road.phone(u"demo").acknowledge_sms(first);
  ASSERT_TRUE(settle([&] { return status_of(u"第一条") == "1" && status_of(u"第二条") == "2"; }))
      << status_of(u"第一条") << " " << status_of(u"第二条");
  EXPECT_TRUE(engine::css::select_first(bubble_with(u"第二条"), ".rejected").is_valid());
  EXPECT_FALSE(engine::css::select_first(bubble_with(u"第一条"), ".rejected").is_valid());
}

// The phone receives a message of the open conversation: it joins the
// window as a bubble, and no second window opens for it.
TEST_F(ConversationRoad, AMessageForTheOpenConversationJoinsItsWindow) {
  sign_in();
  open_busiest();
  const std::size_t before = bubbles().size();
  road.phone(u"demo").receive_sms(peer.number, u"晚上一起吃饭吗？");
  ASSERT_TRUE(settle([&] { return bubble_with(u"晚上一起吃饭吗？").is_valid(); }));
  EXPECT_EQ(bubbles().size(), before + 1);
  EXPECT_EQ(bubble_with(u"晚上一起吃饭吗？").attribute("msg-dir"), "0");
  EXPECT_EQ(view->conversations().size(), 1u);

  // One for a conversation with no window opens minimised and flashing.
  road.phone(u"demo").receive_sms(u"13700001111", u"我是新号码");
  ASSERT_TRUE(settle([&] { return view->conversations().size() == 2; }));
  thread_target other{0, TeCore::Mdl::number_key(u"13700001111"), u"13700001111", u"", 0, false};
  const engine::loop::WindowId opened = view->conversations().find(other)->window->window();
  EXPECT_EQ(windows.show_state(opened), engine::host::ShowState::minimized);
  EXPECT_EQ(windows.flash_count(opened), 1);
}

// The window never waits for the address book: with the book out of date
// and its page held at the simulator, an SMS from a contact opens its window
// at once, named from the book as the core last had it, while a worker asks
// for the new one.
TEST_F(ConversationRoad, AnSmsWhileTheAddressBookIsHeldOpensItsWindowAtOnce) {
  sign_in();
  std::u16string number;
  std::u16string name;
  const auto demo = road_model().account(u"demo");
  ASSERT_TRUE(demo);
  for (const auto& [id, contact] : demo->address_book.contacts()) {
    for (const auto& field : contact.fields)
      if (field.primary_type == model::kFieldTelephone && number.empty()) number = field.value;
    if (!number.empty()) break;
  }
  ASSERT_FALSE(number.empty());
  ASSERT_TRUE(settle([&] {
    TeCore::Mdl::Contact known;
    TeCore::Svc::ContactService::peek_contact_by_number(known, number);
    name = known.display_name;
    return known.id > 0 && !TeCore::Svc::ContactService::refresh_under_way();
  })) << "the sign-in's address book never came";
  bench.core().hold_replies();
  TeCore::Svc::ContactService::invalid_data();  // as a pushed change of the book does
  road.phone(u"demo").receive_sms(number, u"书还在路上");
  ASSERT_TRUE(settle([&] { return view->conversations().size() == 1; })) << "no window opened";
  const thread_target wanted{0, TeCore::Mdl::number_key(number), number, u"", 0, false};
  ASSERT_NE(view->conversations().find(wanted), nullptr);
  EXPECT_EQ(view->conversations().find(wanted)->target.name, name);
  EXPECT_TRUE(bench.core().wait_held(1)) << "no worker asked for the new book";
  bench.core().release_replies();
  EXPECT_TRUE(settle([] { return !TeCore::Svc::ContactService::refresh_under_way(); }));
}

}  // namespace
}  // namespace TeGui::testing
