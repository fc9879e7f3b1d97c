// The recipients box of the compose window with its real pick list: the
// contact search list reading the demo address book through the core from
// the service simulator, driven by the box's keys and timer. A part of a
// name opens the list on its matches; Up, Down, Enter, Esc, a pressed row
// and the mobile-only check box; the painted popup is kept for a look.

#include <filesystem>
#include <fstream>

#include "compose/addr_edit_ctrl.h"
#include "compose/send_view.h"
#include "contact_list_fixture.h"
#include "engine/controls/controls.h"
#include "engine/events/key_codes.h"
#include "engine/paint/render.h"
#include "engine/testing/scripted_message_boxes.h"
#include "views/dialog_wnd.h"

namespace message_list_test {
namespace {

namespace ev = engine::events;

class ComposePickListTest : public ContactListTest {
 protected:
  void SetUp() override {
    ContactListTest::SetUp();
    window = compose.create(0, {});
    view().layout().set_viewport({420, 360});
    settle_list();
  }

  engine::page::PageView& view() { return bench.page(window); }
  Element find(std::string_view selector) { return bench.find(window, selector); }
  Element input() { return find(TeGui::kRecipientInput); }
  Element popup() { return find("#contact-editor>popup"); }
  bool popup_shown() { return view().is_popup_shown(popup()); }

  // Types into the recipients box and lets its search pause run out.
  void type_and_wait(std::string_view text) {
    view().set_focus(input());
    for (char16_t c : TeCore::utf8_to_utf16(text)) view().key(ev::kKeyChar, c);
    bench.settle();
    bench.advance(TeGui::addr_edit_ctrl::kSearchDelayMs);
    bench.settle();
    view().layout().update();
  }
  void press(unsigned key) {
    view().key(ev::kKeyDown, key);
    view().key(ev::kKeyUp, key);
    bench.settle();
    view().layout().update();
  }
  std::vector<std::string> rows() {
    std::vector<std::string> texts;
    for (const Element& row : engine::css::select_all(popup(), "[role=option]")) texts.push_back(row.text());
    return texts;
  }
  std::string current_row() {
    Element row = engine::css::select_first(popup(), "[role=option]:checked");
    return row.is_valid() ? row.text() : std::string();
  }
  std::vector<std::string> chips() {
    std::vector<std::string> texts;
    for (const Element& chip : engine::css::select_all(view().root(), "#to-box > .addr"))
      texts.push_back(chip.text());
    return texts;
  }
  // The "name<number>" row of each mobile number the demo book gives `text`.
  std::vector<std::string> expected_rows(const std::u16string& text) {
    std::vector<TeCore::Mdl::Contact> found;
    TeCore::Svc::ContactService().getMatchedContacts(found, text, 0, 0);
    std::vector<std::string> lines;
    for (const auto& contact : found)
      for (const auto& field : contact.fields)
        if (field.hasSecondaryType(TeCore::Zrp::VCARD_CELL))
          lines.push_back(
              TeCore::utf16_to_utf8(contact.getDisplayName(nullptr) + u"<" + field.data.value + u">"));
    return lines;
  }

  engine::testing::ScriptedMessageBoxes boxes{bench.loop()};
  TeGui::dialog_wnd<TeGui::send_view> compose{bench.windows()};
  engine::loop::WindowId window = 0;
};

TEST_F(ComposePickListTest, APartOfANameListsItsNumbersAndTheKeysPickOne) {
  type_and_wait("chen");
  ASSERT_TRUE(popup_shown());
  const std::vector<std::string> expected = expected_rows(u"chen");
  ASSERT_GE(expected.size(), 3u);
  const std::vector<std::string> shown = rows();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown, std::vector<std::string>(expected.begin(), expected.begin() + shown.size()));
  EXPECT_EQ(current_row(), expected[0]);
  // The popup lies under the box, inside the window.
  const auto box = view().layout().box(find("#to-box"));
  const auto placed = view().popup_rect(popup());
  ASSERT_TRUE(box && placed.width > 0);
  EXPECT_GE(placed.y, box->y + box->height - 1);
  EXPECT_LE(placed.x + placed.width, 420);

  press(40);
  press(40);
  press(38);
  EXPECT_EQ(current_row(), expected[1]);
  press(ev::kVkEnter);
  EXPECT_EQ(chips(), std::vector<std::string>{expected[1]});
  EXPECT_FALSE(popup_shown());
  EXPECT_EQ(engine::controls::value_text(input()), "");
  EXPECT_EQ(find("#addr-count").text(), "1");

  // Down with the list closed opens it on every contact; Esc closes it and
  // keeps the typed text.
  press(40);
  EXPECT_TRUE(popup_shown());
  EXPECT_EQ(rows().size(), std::min(expected_rows(u"*").size(), rows().size()));
  press(ev::kVkEscape);
  EXPECT_FALSE(popup_shown());
}

TEST_F(ComposePickListTest, APressedRowBecomesAChipAndNoMatchClosesTheList) {
  type_and_wait("chen");
  ASSERT_TRUE(popup_shown());
  const std::vector<std::string> expected = expected_rows(u"chen");
  std::vector<Element> shown = engine::css::select_all(popup(), "[role=option]");
  ASSERT_GE(shown.size(), 3u);
  view().mouse(ev::kMouseDown, shown[2]);
  view().mouse(ev::kMouseUp, shown[2]);
  bench.settle();
  EXPECT_EQ(chips(), std::vector<std::string>{expected[2]});
  EXPECT_FALSE(popup_shown());
  EXPECT_EQ(view().focus(), input());

  // The popup is as high as its rows: one match, one row.
  type_and_wait("15093653686");
  ASSERT_TRUE(popup_shown());
  EXPECT_EQ(rows().size(), 1u);
  const int one_row = view().popup_rect(popup()).height;
  EXPECT_GT(one_row, 0);
  EXPECT_LT(one_row, 40);
  press(ev::kVkEscape);

  // A text that matches nothing closes the list; Enter then keeps only numbers.
  type_and_wait("zzzq");
  EXPECT_FALSE(popup_shown());
  press(ev::kVkEnter);
  EXPECT_EQ(chips().size(), 1u);
}

TEST_F(ComposePickListTest, EveryNumberOnceTheMobileOnlyBoxIsCleared) {
  // 李杰 has a mobile and an office number.
  type_and_wait("lijie");
  ASSERT_TRUE(popup_shown());
  const std::size_t mobile_rows = rows().size();
  Element check = find("#chk-mobile-only");
  view().mouse(ev::kMouseDown, check);
  view().mouse(ev::kMouseUp, check);
  bench.settle();
  view().layout().update();
  EXPECT_FALSE(check.has_state(engine::dom::kStateChecked));
  EXPECT_GT(rows().size(), mobile_rows);
  EXPECT_TRUE(popup_shown());
}

// Paints the window with two chips and the list open on a search, for a look.
TEST_F(ComposePickListTest, PaintsTheOpenPickList) {
  type_and_wait("13800000001");
  press(ev::kVkEnter);
  type_and_wait("gao");
  press(ev::kVkEnter);
  ASSERT_EQ(chips().size(), 2u);
  type_and_wait("chen");
  ASSERT_TRUE(popup_shown());
  press(40);
  const std::string png = engine::paint::render_to_png(view(), 420, 360);
  ASSERT_FALSE(png.empty());
  std::filesystem::create_directories(KILVO_ARTIFACTS);
  std::ofstream(std::string(KILVO_ARTIFACTS) + "/compose_pick_list.png", std::ios::binary) << png;
}

}  // namespace
}  // namespace message_list_test
