// The contact picker of the quick contact entry on page 1001 ("#panel-search"):
// the popup of matches under its box, picking, Escape, clear, and where a
// press keeps or closes the popup; over the demo address book.

#include "contact_list_fixture.h"
#include "engine/controls/controls.h"
#include "engine/css/style_engine.h"
#include "engine/events/key_codes.h"

namespace message_list_test {
namespace {

namespace ev = engine::events;

class PickerTest : public ContactListTest {
 protected:
  void SetUp() override {
    ContactListTest::SetUp();
    const std::pair<const char16_t*, const char16_t*> names[] = {
        {u"一", u"yi"}, {u"二", u"er"},  {u"三", u"san"}, {u"四", u"si"},
        {u"五", u"wu"}, {u"六", u"liu"}, {u"七", u"qi"}};
    for (const auto& [name, sound] : names) {
      const std::u16string number =
          u"1370000000" + std::u16string(1, static_cast<char16_t>(u'0' + ids.size()));
      // The pinyin orders them as listed.
      const std::u16string pinyin =
          u"ou yang " + std::u16string(1, static_cast<char16_t>(u'a' + ids.size())) + sound;
      ids.push_back(put_contact(u"欧阳", name, {field(8, {6}, number)}, pinyin));
    }
    put_contact(u"<b>林", u"&amp;</p>", {field(8, {6}, u"13800000001")});
    load(1001);
    std::u16string number = u"13911112222";
    Element dialog = bench.find("#dlg-contact-quick-entry");
    bench.page().view().send_event(dialog, TeGui::EV_QUICK_ENTRY, reinterpret_cast<std::uintptr_t>(&number));
    bench.click("li[panel=panel-update]");
    bench.settle();
  }

  Element input() { return bench.find("#quick-search-input"); }
  Element popup() { return bench.find("#search-popup"); }
  bool popup_shown() { return bench.page().view().is_popup_shown(popup()); }
  std::string text() { return engine::controls::value_text(input()); }
  std::string clear_display() {
    return engine::css::style_value(bench.find("#btn-search-clear"), "display").value_or("");
  }
  std::vector<std::string> rows() {
    std::vector<std::string> shown;
    for (const Element& row : bench.page().find_all("#result-list [role=option]"))
      shown.push_back(row.text());
    return shown;
  }
  void press(const Element& target) {
    bench.page().view().mouse(ev::kMouseDown, target);
    bench.page().view().mouse(ev::kMouseUp, target);
    bench.settle();
  }
  // Focuses the box by a press and types `typed`, then lets the pause run out.
  void type_search(std::string_view typed) {
    press(input());
    bench.type("#quick-search-input", typed);
    bench.advance(kPause);
    bench.settle();
  }

  static constexpr int kPause = 260;
  std::vector<int> ids;
};

TEST_F(PickerTest, FocusOpensThePopupAndTypingShowsFourOfSevenMatches) {
  press(input());
  EXPECT_TRUE(popup_shown());
  EXPECT_EQ(rows().size(), 4u);  // every contact for an empty box, four shown
  EXPECT_EQ(clear_display(), "block");

  bench.type("#quick-search-input", "欧阳");
  bench.advance(200);
  bench.settle();
  EXPECT_NE(rows()[0], "欧阳一") << "the pause is not over yet";
  bench.advance(60);
  bench.settle();
  EXPECT_EQ(rows(), (std::vector<std::string>{"欧阳一", "欧阳二", "欧阳三", "欧阳四"}));
  for (const Element& row : bench.page().find_all("#result-list [role=option]"))
    EXPECT_EQ(row.attribute("result-type"), "0");
  keep_image("page-1001-quick-entry-picker.png");

  // Picking a row names the contact in the box, tells the dialog and closes.
  press(bench.page().find_all("#result-list [role=option]")[1]);
  EXPECT_EQ(text(), "欧阳二");
  EXPECT_FALSE(popup_shown());
  const auto picked = recorder.of(TeGui::EV_CURRENT_CONTACT);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(static_cast<int>(picked[0].reason), ids[1]);
  EXPECT_EQ(bench.attribute("#f-upd-id", "value"), std::to_string(ids[1]));
  EXPECT_EQ(clear_display(), "block");
}

TEST_F(PickerTest, NamesAreShownAsWritten) {
  type_search("13800000001");
  EXPECT_EQ(rows(), std::vector<std::string>{"<b>林&amp;</p>"});
  EXPECT_EQ(bench.page().find_all("#result-list b").size(), 0u);
}

TEST_F(PickerTest, EscapeClosesAndKeepsTheText) {
  type_search("欧阳");
  ASSERT_TRUE(popup_shown());
  bench.page().press_key(ev::kVkEscape);
  bench.settle();
  EXPECT_FALSE(popup_shown());
  EXPECT_EQ(text(), "欧阳");
  EXPECT_EQ(clear_display(), "block");

  // Typing again opens it after the pause.
  bench.type("#quick-search-input", "一");
  bench.advance(kPause);
  bench.settle();
  EXPECT_TRUE(popup_shown());
  EXPECT_EQ(rows(), std::vector<std::string>{"欧阳一"});
}

TEST_F(PickerTest, APressInsideThePickerKeepsThePopupAndOneElsewhereClosesIt) {
  type_search("欧阳");
  ASSERT_TRUE(popup_shown());
  press(bench.find("#search-bar"));
  press(popup());
  EXPECT_TRUE(popup_shown());
  EXPECT_EQ(input(), bench.page().view().focus());

  press(bench.find("#f-upd-number"));
  EXPECT_FALSE(popup_shown());
  EXPECT_EQ(text(), "欧阳");
  EXPECT_EQ(clear_display(), "block");

  // Back in the box: the popup opens on the text that is there.
  press(input());
  EXPECT_TRUE(popup_shown());
  EXPECT_EQ(rows().size(), 4u);

  // A press on a bare part of the dialog keeps the focus in the box; the
  // popup goes all the same, and the next key opens it again.
  press(bench.find("#panel-update"));
  EXPECT_FALSE(popup_shown());
  EXPECT_EQ(input(), bench.page().view().focus());
  bench.type("#quick-search-input", "三");
  bench.advance(kPause);
  bench.settle();
  EXPECT_TRUE(popup_shown());
  EXPECT_EQ(rows(), std::vector<std::string>{"欧阳三"});
}

TEST_F(PickerTest, ClearEmptiesTheBoxAndClosesThePopup) {
  type_search("欧阳");
  ASSERT_TRUE(popup_shown());
  press(bench.find("#btn-search-clear"));
  EXPECT_EQ(text(), "");
  EXPECT_FALSE(popup_shown());
  EXPECT_EQ(clear_display(), "none");
}

TEST_F(PickerTest, KeysTypedAnywhereGoToTheQuickSearchBox) {
  bench.page().view().load_html(
      "<div style='behavior: quick-search'><input type=text #other><plaintext #notes></plaintext>"
      "<input type=text #quick-search-input><div #contacts></div></div>");
  bench.settle();
  Element other = bench.find("#other");
  bench.page().view().set_focus(other);
  bench.page().key(other, 'A');
  EXPECT_EQ(bench.page().view().focus(), bench.find("#quick-search-input"));
  Element notes = bench.find("#notes");
  bench.page().view().set_focus(notes);
  bench.page().key(notes, 'A');
  EXPECT_EQ(bench.page().view().focus(), notes);
  bench.page().key(notes, 'A', ev::kCtrlKey);
  EXPECT_EQ(bench.page().view().focus(), notes);

  // What the box holds goes to the list as a search.
  bench.type("#quick-search-input", "w");
  EXPECT_EQ(recorder.of(TeGui::EV_RESULT_PICKED).size(), 1u);
}

}  // namespace
}  // namespace message_list_test
