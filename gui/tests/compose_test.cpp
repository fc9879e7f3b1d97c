// The compose window on the GUI bench with the shipped page 1003: the part
// counter, the send button, Ctrl+Enter, the chips of the recipients box.

#include <filesystem>
#include <fstream>

#include "compose_fixture.h"
#include "engine/paint/render.h"

namespace compose_test {
namespace {

using TeGui::count_sms_parts;

std::u16string repeat(char16_t c, int n) { return std::u16string(static_cast<std::size_t>(n), c); }

TEST(SmsParts, LatinTakes160PerPartAnythingWiderTakes70) {
  struct Case {
    std::u16string text;
    int parts, left;
  } cases[] = {
      {u"", 1, 70},
      {u"   \n\t ", 1, 70},
      {repeat(u'a', 70), 1, 90},
      {repeat(u'a', 71), 1, 89},
      {repeat(u'a', 160), 1, 0},
      {repeat(u'a', 161), 2, 159},
      {repeat(u'a', 159) + u"\u00e9", 1, 0},  // é is within U+00FF
      {repeat(u'中', 70), 1, 0},
      {repeat(u'中', 71), 2, 69},
      {repeat(u'中', 160), 3, 50},
      {repeat(u'中', 161), 3, 49},
      {repeat(u'a', 70) + u"中", 2, 69},
      {u"  abc \n ", 1, 157},
  };
  for (const Case& c : cases) {
    const TeGui::sms_parts got = count_sms_parts(c.text);
    EXPECT_EQ(got.parts, c.parts) << TeCore::utf16_to_utf8(c.text).size();
    EXPECT_EQ(got.left, c.left) << TeCore::utf16_to_utf8(c.text).size();
  }
}

TEST_F(ComposeTest, TheCountersFollowTheTextAndTheAlertColourFromTheSecondPart) {
  EXPECT_EQ(find("#char-count").text(), "70");
  EXPECT_EQ(find("#msg-count").text(), "1");
  write(repeat(u'中', 70));
  EXPECT_EQ(find("#char-count").text(), "0");
  EXPECT_EQ(find("#msg-count").text(), "1");
  EXPECT_FALSE(find("#char-count").parent().has_attribute("concatenate"));
  write(repeat(u'中', 71));
  EXPECT_EQ(find("#char-count").text(), "69");
  EXPECT_EQ(find("#msg-count").text(), "2");
  EXPECT_TRUE(find("#char-count").parent().has_attribute("concatenate"));
  write(repeat(u'a', 160));
  EXPECT_EQ(find("#char-count").text(), "0");
  EXPECT_FALSE(find("#char-count").parent().has_attribute("concatenate"));
  write(repeat(u'a', 161));
  EXPECT_EQ(find("#char-count").text(), "159");
  EXPECT_EQ(find("#msg-count").text(), "2");
}

TEST_F(ComposeTest, ChipsFromTypedNumbersInTheOrderTypedWordsDropped) {
  type(input(), "13800000001;13800000002\xEF\xBC\x8C+8613800000003 hello");
  press(input(), ev::kVkEnter);
  EXPECT_EQ(chips(), (std::vector<std::string>{"<13800000001>", "<13800000002>", "<+8613800000003>"}));
  EXPECT_EQ(count(), "3");
  EXPECT_EQ(input_text(), "");
  // The input stays last, after the chips; the page's template chip is gone.
  EXPECT_EQ(find("#to-box").child(3), input());
  EXPECT_EQ(view().focus(), input());

  // A number twice gives no second chip; Space commits like Enter.
  type(input(), "13800000001 1001 ");
  EXPECT_EQ(chips().size(), 4u);
  EXPECT_EQ(input_text(), "");
  // Handed out in ascending order, not in chip order.
  EXPECT_EQ(recipients(),
            (std::vector<std::u16string>{u"+8613800000003", u"1001", u"13800000001", u"13800000002"}));
  EXPECT_TRUE(TeGui::typed_numbers(u"12+3;1-2;+;++1").empty());
}

TEST_F(ComposeTest, BackspaceTakesTheLastChipOnlyWhenTheInputIsEmpty) {
  type(input(), "1001;1002 ");
  ASSERT_EQ(chips().size(), 2u);
  type(input(), "12");
  press(input(), ev::kVkBackspace);  // deletes a character, not a chip
  EXPECT_EQ(chips().size(), 2u);
  EXPECT_EQ(input_text(), "1");
  press(input(), ev::kVkBackspace);
  EXPECT_EQ(chips().size(), 2u);
  press(input(), ev::kVkBackspace);
  EXPECT_EQ(chips(), std::vector<std::string>{"<1001>"});
  EXPECT_EQ(count(), "1");
  // A chip's cross removes it and its number.
  const auto cross = find(".addr > img.btn");
  bench.page(window).mouse(ev::kMouseDown, cross, ev::kMainButton);
  bench.page(window).mouse(ev::kMouseUp, cross, ev::kMainButton);
  bench.pump();
  EXPECT_TRUE(chips().empty());
  EXPECT_TRUE(recipients().empty());
  EXPECT_EQ(count(), "0");
}

TEST_F(ComposeTest, APickedContactBecomesAChipWithItsNameEscaped) {
  picker.current = pick_list::contact(7, u"<b>王", u"小明\"", u"13900000007");
  type(input(), "wang");
  bench.advance(TeGui::addr_edit_ctrl::kSearchDelayMs);
  bench.pump();
  ASSERT_FALSE(picker.searches.empty());
  EXPECT_EQ(picker.searches.back(), u"wang");
  // The list finds matches: the popup shows; Down and Up move its row.
  view().send_event(list(), TeGui::EV_SEARCH_COUNT, 3, list());
  EXPECT_TRUE(view().is_popup_shown(find("#contact-editor>popup")));
  press(input(), 40);
  press(input(), 38);
  EXPECT_EQ(picker.moves, (std::vector<int>{1, -1}));
  press(input(), ev::kVkEnter);
  EXPECT_EQ(chips(), std::vector<std::string>{"<b>王小明\"<13900000007>"});
  EXPECT_EQ(engine::css::select_all(find("#to-box > .addr"), "*").size(), 1u);  // only the cross
  EXPECT_EQ(find("#to-box > .addr").attribute("addr-id"), "13900000007");
  EXPECT_FALSE(view().is_popup_shown(find("#contact-editor>popup")));
  EXPECT_EQ(picker.searches.back(), u"*");  // the list goes back to every contact

  // A row pressed in the list; the same contact again adds nothing.
  view().send_event(list(), TeGui::EV_ROW_PRESSED, 0, list());
  bench.pump();
  EXPECT_EQ(chips().size(), 1u);
  // Down with the popup closed opens it on every contact; Esc closes it.
  press(input(), 40);
  EXPECT_TRUE(view().is_popup_shown(find("#contact-editor>popup")));
  press(input(), ev::kVkEscape);
  EXPECT_FALSE(view().is_popup_shown(find("#contact-editor>popup")));
}

TEST_F(ComposeTest, AClickAwayCommitsTheTypedNumber) {
  type(input(), "1008");
  view().set_focus(text_box(), true);
  bench.pump();
  EXPECT_EQ(chips(), std::vector<std::string>{"<1008>"});
  EXPECT_EQ(input_text(), "");
  EXPECT_EQ(view().focus(), text_box());
}

TEST_F(ComposeTest, TheSendButtonFollowsTextAndRecipients) {
  write(u"你好");
  EXPECT_FALSE(send_enabled());  // no recipient yet
  type(input(), "1001 ");
  bench.pump();
  EXPECT_TRUE(send_enabled());
  // Remove the chip, empty the text, add a chip, type: the button comes back.
  press(input(), ev::kVkBackspace);
  EXPECT_FALSE(send_enabled());
  write(u"");
  type(input(), "1002 ");
  write(u"再见");
  EXPECT_TRUE(send_enabled());
  EXPECT_EQ(probe.signed_in, (std::vector<int>{1, 0, 1}));
  write(u"   ");
  EXPECT_FALSE(send_enabled());
}

TEST_F(ComposeTest, WithoutRecipientsCtrlEnterWarnsAndKeepsTheText) {
  write(u"  没有收件人 ");
  press(text_box(), ev::kVkEnter, ev::kCtrlKey);
  ASSERT_EQ(boxes.asked().size(), 1u);
  EXPECT_EQ(boxes.asked()[0].request.text, "收件人不能为空!");
  EXPECT_EQ(boxes.asked()[0].request.caption, "收件人不能为空");
  EXPECT_EQ(boxes.asked()[0].request.icon, engine::controls::MessageIcon::warning);
  EXPECT_EQ(composer_text(), "  没有收件人 ");
  EXPECT_TRUE(compose.exists());

  // Blanks only: Ctrl+Enter sends nothing and asks nothing.
  write(u" \n ");
  press(text_box(), ev::kVkEnter, ev::kCtrlKey);
  EXPECT_EQ(boxes.asked().size(), 1u);
  EXPECT_EQ(composer_text(), " \n ");
}

TEST_F(ComposeTest, TheCaretStartsInTheRecipientsBoxAndStaysThereForAForward) {
  EXPECT_EQ(view().focus(), input());
  std::u16string text = u"转发的短信";
  bench.loop().send({window, TeGui::WM_SET_COMPOSE_TEXT, reinterpret_cast<std::uintptr_t>(&text), 0});
  bench.advance(TeGui::message_input::kCountDelayMs);
  bench.pump();
  EXPECT_EQ(composer_text(), "转发的短信");
  EXPECT_EQ(view().focus(), input());
  // Typed keys land in the box.
  type(view().focus(), "10086 ");
  EXPECT_EQ(chips(), std::vector<std::string>{"<10086>"});
  // WM_COMPOSE asks for the text box.
  bench.loop().post({window, TeGui::WM_COMPOSE, 1, 0});
  bench.pump();
  EXPECT_EQ(view().focus(), text_box());
}

TEST_F(ComposeTest, CancelClosesAndAForwardedTextIsCounted) {
  std::u16string text = repeat(u'中', 71);
  bench.loop().send({window, TeGui::WM_SET_COMPOSE_TEXT, reinterpret_cast<std::uintptr_t>(&text), 0});
  bench.pump();
  EXPECT_EQ(find("#msg-count").text(), "1");  // the counters follow 100 ms later
  bench.advance(TeGui::message_input::kCountDelayMs);
  bench.pump();
  EXPECT_EQ(find("#msg-count").text(), "2");
  TearDown();
  view().send_event(find("[btnid=\"102\"]"), ev::kButtonClick, 0, find("[btnid=\"102\"]"));
  bench.pump();
  EXPECT_FALSE(compose.exists());
}

}  // namespace
}  // namespace compose_test

namespace compose_test {
namespace {

// Paints the window with three chips and a long Chinese text, for a look.
TEST_F(ComposeTest, PaintsChipsTextAndCounter) {
  picker.current = pick_list::contact(7, u"王", u"小明", u"13900000007");
  type(input(), "13800000001;13800000002 ");
  type(input(), "wang");
  view().send_event(list(), TeGui::EV_SEARCH_COUNT, 1, list());
  press(input(), ev::kVkEnter);
  ASSERT_EQ(chips().size(), 3u);
  write(
      u"周末的聚会改到星期天下午三点，地点还是老地方。请大家互相转告，收到请回复。"
      u"如果有人不能来，请提前告诉我，我好安排座位和饭菜。另外记得带上上次借的书，谢谢！");
  EXPECT_EQ(find("#msg-count").text(), "2");
  view().layout().set_viewport({420, 320});
  const std::string png = engine::paint::render_to_png(view(), 420, 320);
  ASSERT_FALSE(png.empty());
  std::filesystem::create_directories(KILVO_ARTIFACTS);
  std::ofstream(std::string(KILVO_ARTIFACTS) + "/compose_window.png", std::ios::binary) << png;
}

}  // namespace
}  // namespace compose_test
