// The editors' and the htmlarea's context menus (cut, copy, paste, select
// all) and the htmlarea's own selection.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/css/selection.h"
#include "engine/events/key_codes.h"
#include "engine/layout/page_layout.h"

namespace engine::testing {
namespace {

// The items are found by their li ids, and the tests compare the area's text literally, so
// changing either here breaks the expectations below. The htmlarea's menu offers neither cut nor
// paste; its item 9 is there to show that an item outside the editing commands still reaches the
// page.
constexpr std::string_view kEditors = R"(<html><head><style>
input, plaintext { context-menu: selector(#cm-edit) }
htmlarea { context-menu: selector(#cm-htmlarea); display: block; width: 300px }
</style></head><body style="font-size:14px">
<input #edit><input #pass type=password><input #locked readonly value="fixed">
<plaintext #text></plaintext>
<htmlarea #bubble>你好 <b>world</b> again</htmlarea>
<htmlarea #next>second bubble</htmlarea>
<menu .context #cm-edit><li id=11>剪切</li><li id=12>复制</li><li id=13>粘贴</li><li id=14>全选</li></menu>
<menu .context #cm-htmlarea><li id=12>复制</li><li id=14>全选</li><li id=9>转发</li></menu>
</body></html>)";

class EditMenus : public ControlsTest {
 protected:
  void SetUp() override {
    load(kEditors);
    // The drag tests read boxes from the layout, so it needs a viewport size before they ask.
    view().layout().set_viewport({400, 300});
    // The clipboard is reached through a free function and not through the page, so it is emptied
    // here to keep one test's copy from satisfying the next one's check.
    controls::clipboard().set_text("");
  }
  // Opens the element's context menu and chooses the item with that id.
  void choose(const dom::Element& owner, const std::string& item_id) {
    page_.context_click(owner);
    dom::Element menu = css::select_first(page_.root(), ":popup");
    // ASSERT_TRUE returns from this helper only; the calling test runs on after a missing menu.
    ASSERT_TRUE(menu) << "no menu for " << owner.attribute("id");
    // An id that starts with a digit cannot be written as "#12" in a selector, hence the quoted
    // attribute form.
    page_.click(css::select_first(menu, "li[id=\"" + item_id + "\"]"));
  }
  // What the page heard of the items and of changed values (menus opening left out).
  std::string acts() {
    // Taking the log empties it, so each call reports only what happened since the last one.
    std::string all = log_.take(), kept;
    for (std::size_t at = 0; at < all.size();) {
      std::size_t end = std::min(all.find(", ", at), all.size());
      std::string entry = all.substr(at, end - at);
      if (entry.rfind("item", 0) == 0 || entry.rfind("changed", 0) == 0)
        kept += (kept.empty() ? "" : ", ") + entry;
      at = end + 2;
    }
    return kept;
  }
  std::string value(const char* id) { return controls::value_text(at(id)); }
  std::string clipboard() { return controls::clipboard().text(); }
};

TEST_F(EditMenus, CutCopyPasteAndSelectAllOnEachEditor) {
  for (const char* id : {"edit", "text"}) {
    SCOPED_TRACE(id);
    page_.type(at(id), "hello");
    // Drops the "changed" entry of the typing, so that the next acts() starts with the menu
    // choices.
    acts();
    choose(at(id), "12");
    EXPECT_EQ(clipboard(), "") << "copy with nothing selected copies nothing";
    choose(at(id), "14");
    choose(at(id), "12");
    EXPECT_EQ(clipboard(), "hello");
    EXPECT_EQ(acts(), "item#12<" + std::string(id) + ", item#14<" + id + ", item#12<" + id)
        << "nothing changed the value";
    // Cut works on the selection that select all made above, so the copy in between must have left
    // it standing.
    choose(at(id), "11");
    EXPECT_EQ(value(id), "");
    // The change is logged ahead of the item that caused it.
    EXPECT_EQ(acts(), "changed#" + std::string(id) + ", item#11<" + id);
    choose(at(id), "13");
    // A second paste must add to the first, not replace it, so the pasted text may not stay
    // selected.
    choose(at(id), "13");
    EXPECT_EQ(value(id), "hellohello");
    controls::clipboard().set_text("");
  }
}

TEST_F(EditMenus, PasswordAndReadOnlyBoxesKeepTheirText) {
  page_.type(at("pass"), "secret");
  // Everything is selected first; otherwise the empty clipboard would prove no more than that
  // nothing was selected.
  choose(at("pass"), "14");
  choose(at("pass"), "12");
  choose(at("pass"), "11");
  EXPECT_EQ(clipboard(), "") << "a password is never copied";
  EXPECT_EQ(value("pass"), "secret");
  // A marker for both directions: a cut that went through would overwrite it, and a paste that
  // went through would put it in the box.
  controls::clipboard().set_text("x");
  choose(at("locked"), "14");
  choose(at("locked"), "11");
  choose(at("locked"), "13");
  EXPECT_EQ(value("locked"), "fixed");
  EXPECT_EQ(clipboard(), "x");
  choose(at("locked"), "12");
  EXPECT_EQ(clipboard(), "fixed") << "read-only text may still be copied";
}

TEST_F(EditMenus, HtmlAreaCopiesItsSelectionOrTheWholeText) {
  dom::Element bubble = at("bubble");
  choose(bubble, "12");
  EXPECT_EQ(clipboard(), "你好 world again") << "nothing selected: the whole text";
  EXPECT_EQ(acts(), "item#12<bubble");
  choose(bubble, "9");
  EXPECT_EQ(acts(), "item#9<bubble") << "forward stays the page's";

  // A drag from the left edge to the middle of "world".
  layout::Rect box = view().layout().box(bubble, layout::BoxArea::content).value();
  layout::Rect bold = view().layout().box(page_.find("#bubble b")).value();
  // Mouse positions are given relative to this box, so the content box and the bold box are both
  // shifted by its origin.
  layout::Rect own = view().layout().box(bubble).value();
  page_.mouse(events::kMouseDown, bubble, events::kMainButton, box.x - own.x, box.y - own.y + 5);
  page_.mouse(events::kMouseMove, bubble, 0, bold.x - own.x + bold.width / 2, box.y - own.y + 5);
  page_.mouse(events::kMouseUp, bubble, events::kMainButton, bold.x - own.x + bold.width / 2,
              box.y - own.y + 5);
  ASSERT_TRUE(controls::htmlarea_selection(bubble));
  EXPECT_EQ(view().focus(), bubble);
  page_.press_key(events::kVkC, events::kCtrlKey);
  // The middle of a five-letter word falls in its third letter, and the font's widths decide to
  // which side of that letter the selection snaps.
  EXPECT_TRUE(clipboard() == "你好 wo" || clipboard() == "你好 wor") << clipboard();

  // The anchor stays where the drag began, at the start of the line. Moving the other end there
  // too leaves an empty selection, which counts as none.
  page_.press_key(events::kVkHome, events::kShiftKey);
  EXPECT_FALSE(controls::htmlarea_selection(bubble)) << "back to where the drag began";
  // Each press takes in one character, not one byte: two presses cover both ideographs, which are
  // three bytes each in UTF-8.
  page_.press_key(events::kVkRight, events::kShiftKey);
  page_.press_key(events::kVkRight, events::kShiftKey);
  choose(bubble, "12");
  EXPECT_EQ(clipboard(), "你好");
  choose(bubble, "14");
  page_.press_key(events::kVkC, events::kCtrlKey);
  EXPECT_EQ(clipboard(), "你好 world again");
  page_.click(bubble);
  EXPECT_FALSE(controls::htmlarea_selection(bubble)) << "a click clears it";
}

// One selection on the page: selecting in one area ends the selection of
// another, which is then painted without its highlight.
TEST_F(EditMenus, ASelectionInOneHtmlAreaEndsTheOthers) {
  dom::Element bubble = at("bubble"), next = at("next");
  choose(bubble, "14");
  ASSERT_TRUE(controls::htmlarea_selection(bubble));
  layout::Rect box = view().layout().box(next, layout::BoxArea::content).value();
  layout::Rect own = view().layout().box(next).value();
  page_.mouse(events::kMouseDown, next, events::kMainButton, box.x - own.x, box.y - own.y + 5);
  page_.mouse(events::kMouseMove, next, 0, box.x - own.x + 40, box.y - own.y + 5);
  page_.mouse(events::kMouseUp, next, events::kMainButton, box.x - own.x + 40, box.y - own.y + 5);
  EXPECT_TRUE(controls::htmlarea_selection(next));
  EXPECT_FALSE(controls::htmlarea_selection(bubble));
  // The same rule the other way round, this time through the menu command and not a drag.
  choose(bubble, "14");
  EXPECT_TRUE(controls::htmlarea_selection(bubble));
  EXPECT_FALSE(controls::htmlarea_selection(next)) << "select all ends the other's too";
}

}  // namespace
}  // namespace engine::testing
