// The compose window's send through the real core to the service simulator:
// an accepted send stores the message for every number and closes the
// window; a refused one keeps the window with its text and recipients and
// says so.

#include <set>

#include "base/window_messages.h"
#include "compose/message_input.h"
#include "compose/send_view.h"
#include "engine/controls/controls.h"
#include "engine/events/key_codes.h"
#include "engine/testing/scripted_message_boxes.h"
#include "message_list_fixture.h"
#include "views/dialog_wnd.h"

namespace message_list_test {
namespace {

namespace ev = engine::events;

class ComposeSendTest : public MessageListTest {
 protected:
  void SetUp() override {
    MessageListTest::SetUp();
    window = compose.create(0, {});
  }

  engine::page::PageView& view() { return bench.page(window); }
  Element find(std::string_view selector) { return bench.find(window, selector); }

  void type(std::string_view selector, std::string_view text) {
    view().set_focus(find(selector));
    for (char16_t c : TeCore::utf8_to_utf16(text)) view().key(ev::kKeyChar, c);
    bench.pump();
  }
  void press(std::string_view selector, unsigned key, unsigned modifiers = 0) {
    view().set_focus(find(selector));
    view().key(ev::kKeyDown, key, modifiers);
    view().key(ev::kKeyUp, key, modifiers);
    bench.pump();
  }
  // Writes to two numbers and sends with Ctrl+Enter, then waits for the
  // outcome. The service's answer is held until the window has been seen
  // sending: on a fast run it would otherwise close the window first.
  void send_to_two(std::string_view text) {
    type("#to-box > widget[type=text]", "13800000001;13800000002");
    press("#to-box > widget[type=text]", ev::kVkEnter);
    type("#msg-txt", text);
    bench.advance(TeGui::message_input::kCountDelayMs);
    bench.pump();
    EXPECT_FALSE(find("[btnid=\"100\"]").has_state(engine::dom::kStateDisabled));
    bench.core().hold_replies();
    press("#msg-txt", ev::kVkEnter, ev::kCtrlKey);
    EXPECT_EQ(engine::controls::value_text(find("#msg-txt")), "");  // taken while it goes out
    EXPECT_EQ(find("#send-status").text(), "正在发送…");
    bench.core().release_replies();
    await_outcome();
  }
  // Runs the loop until the send's outcome reached the window.
  void await_outcome() {
    EXPECT_TRUE(bench.pump_until([&] {
      return !compose.exists() || find("#send-status").text() != "正在发送…";
    })) << "the send never ended";
  }
  std::vector<model::StoredMessage> outgoing() {
    std::vector<model::StoredMessage> sent;
    const auto account = service().model().account(u"alice");
    for (const auto& [id, message] : account->messages.messages())
      if (message.direction == 1) sent.push_back(message);
    return sent;
  }

  engine::testing::ScriptedMessageBoxes boxes{bench.loop()};
  TeGui::dialog_wnd<TeGui::send_view> compose{bench.windows()};
  engine::loop::WindowId window = 0;
};

TEST_F(ComposeSendTest, ASendToTwoNumbersStoresTwoMessagesAndClosesTheWindow) {
  send_to_two("你好，周末见");
  const auto sent = outgoing();
  ASSERT_EQ(sent.size(), 2u);
  std::set<std::u16string> numbers;
  for (const auto& message : sent) {
    numbers.insert(message.number);
    EXPECT_EQ(message.body, u"你好，周末见");
  }
  EXPECT_EQ(numbers, (std::set<std::u16string>{u"13800000001", u"13800000002"}));
  EXPECT_FALSE(compose.exists());
  EXPECT_TRUE(boxes.asked().empty());
}

TEST_F(ComposeSendTest, ARefusedSendKeepsTheWindowWithItsTextAndSaysSo) {
  service().model().change(u"alice", [](model::Account& account) { account.send_result = 1; });
  send_to_two("明天不来了");
  EXPECT_TRUE(outgoing().empty());
  ASSERT_TRUE(compose.exists());
  EXPECT_EQ(find("#send-status").text(), "发送失败，短信未发出，请稍后重试。");
  EXPECT_TRUE(find("#send-status").has_attribute("failed"));
  EXPECT_EQ(engine::controls::value_text(find("#msg-txt")), "明天不来了");
  EXPECT_EQ(find("#addr-count").text(), "2");

  // Accepted on the second try: the window goes.
  service().model().change(u"alice", [](model::Account& account) { account.send_result = 4; });
  bench.advance(TeGui::message_input::kCountDelayMs);
  bench.pump();
  press("#msg-txt", ev::kVkEnter, ev::kCtrlKey);
  await_outcome();
  EXPECT_EQ(outgoing().size(), 2u);
  EXPECT_FALSE(compose.exists());
}

TEST_F(ComposeSendTest, ALateOutcomeOfAnEarlierSendLeavesANewWindowAlone) {
  send_to_two("第一条");
  ASSERT_FALSE(compose.exists());
  // A window opened since, with a draft; an outcome of the earlier send,
  // delivered late, must not close it.
  window = compose.create(0, {});
  type("#msg-txt", "草稿");
  TeGui::send_view* fresh = TeGui::send_view::of(window);
  ASSERT_NE(fresh, nullptr);
  fresh->on_sent(1, 12345);
  bench.pump();
  EXPECT_TRUE(compose.exists());
  EXPECT_EQ(engine::controls::value_text(find("#msg-txt")), "草稿");
}

}  // namespace
}  // namespace message_list_test
