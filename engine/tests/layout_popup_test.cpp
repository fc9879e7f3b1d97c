// Popups stand out of the flow: a drop-down's list below its select and a
// context menu at the pointer, over rows that stay where they were, painted
// over clipping ancestors and hit before anything under them.
#include <gtest/gtest.h>

#include "engine/controls/controls.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/paint/render.h"
#include "layout_support.h"
#include "paint_support.h"

namespace engine::testing {
namespace {

// The page sets up what popups must cope with: #form clips its overflow, so a list that stayed
// inside it would be cut off, and the rows follow directly below, where a list in the flow would
// push them down. All three rows name the same #menu through their style. #empty starts with no
// options.
constexpr std::string_view kPage = R"(<html><head><style>
body { margin: 0; font-size: 13px }
#form { height: 40px; padding: 8px; overflow: hidden; background: #eef }
select { width: 140px; height: 22px; border: 1px solid #888 }
popup { background: white; border: 1px solid #666 }
option { display: block; padding: 2px 6px } option:hover { background: #cde }
.row { height: 24px; border-bottom: 1px solid #ddd; context-menu: selector(#menu) }
menu { background: #ffe; border: 1px solid #888; padding: 2px }
li { display: block; padding: 3px 12px }
</style></head><body>
<div #form><select #kind><option #k1>Mobile</option><option #k2>Home</option><option #k3>Office</option></select>
<select #empty editable></select></div>
<div .row #r1>first</div><div .row #r2>second</div><div .row #r3>third</div>
<menu .context #menu><li #open>Open</li><li #delete>Delete</li></menu>
</body></html>)";

// One page of 320x240 per test, so no open popup or chosen option carries over. The helpers take a
// bare id and add the "#"; elements without an id, such as a select's popup, are looked up by a
// full selector.
struct PopupPage : LaidOutPage {
  PopupPage() : LaidOutPage(kPage, 320, 240) {}
  dom::Element at(std::string_view id) { return page.find("#" + std::string(id)); }
  layout::Rect box_of(std::string_view id) { return box("#" + std::string(id)); }
};

TEST(LayoutPopups, OpenSelectListsItsOptionsBelowItOverTheRows) {
  PopupPage p;
  // Measured before the click, so the checks below can show that opening the list moved neither
  // the select nor the row.
  layout::Rect select = p.box_of("kind"), row = p.box_of("r1");
  p.page.click(p.at("kind"));
  ASSERT_TRUE(p.page.view().is_popup_shown(p.page.find("#kind > popup")));
  layout::Rect list = p.box("#kind > popup");
  EXPECT_EQ(list.x, select.x);
  EXPECT_EQ(list.y, select.bottom()) << "below the select, out of the clipping #form";
  EXPECT_GE(list.width, select.width) << "as wide as the select";
  EXPECT_GT(list.height, 3 * 16) << "every option shows";
  EXPECT_EQ(p.box_of("r1"), row) << "the rows did not move";
  EXPECT_EQ(p.box_of("kind"), select);
  layout::Rect office = p.box_of("k3");
  EXPECT_GT(office.y, row.y) << "the last option stands over the first row";
  EXPECT_EQ(p.layout.hit_test({office.x + 5, office.y + 3}), p.at("k3")) << "the popup is hit first";
  p.page.hover(p.at("k2"));
  expect_golden_png("popup_select_open.png", paint::render_to_png(p.page.view(), 320, 240));
  // Clicks whatever the hit test finds at that point rather than the option directly, so the
  // choice works only if the popup lies on top.
  p.page.click(p.layout.hit_test({office.x + 5, office.y + 3}));
  EXPECT_EQ(controls::value_text(p.at("kind")), "Office");
  EXPECT_FALSE(p.page.view().is_popup_shown(p.page.find("#kind > popup")));
  // The very point that gave the option gives the row under it once the list is closed.
  EXPECT_EQ(p.layout.hit_test({office.x + 5, office.y + 3}).attribute("id"), "r2") << "closed: the row again";
}

// A page that styles no popup still gets a framed, painted list over what
// lies below the select, one option a line, chosen by click or by keys; in
// the page's flow or inside a scrolling overlay.
TEST(LayoutPopups, AnUnstyledSelectOpensAFramedPaintedList) {
  // The first round leaves the select in the page's flow; the second puts it in an absolutely
  // placed panel that scrolls, whose own clipping and layer the list must also get past.
  for (const char* panel :
       {"", "position: absolute; left: 10px; top: 0; right: 0; bottom: 0; overflow-y: auto"}) {
    SCOPED_TRACE(panel);
    LaidOutPage p(std::string(R"(<html><head><style>
        body { margin: 0; padding: 8px; font-size: 13px; background-color: #ffffff }
        select { width: 120px; height: 22px } label { display: block; height: 40px; background-color: #ff0000 }
        </style></head><body><div style=")") +
                      panel + R"("><p><select #kind><option #k1>Mobile</option><option #k2>Home</option>
        <option #k3>Office</option></select></p><label>password</label></div></body></html>)",
                  240, 160);
    p.page.click(p.page.find("#kind"));
    ASSERT_TRUE(p.page.view().is_popup_shown(p.page.find("#kind > popup")));
    const layout::Rect list = p.box("#kind > popup"), select = p.box("#kind");
    EXPECT_EQ(list.x, select.x);
    EXPECT_EQ(list.y, select.bottom());
    EXPECT_GT(p.box("#k2").y, p.box("#k1").y) << "one option a line";
    EXPECT_GT(p.box("#k3").y, p.box("#k2").y);
    Image image(paint::render_to_png(p.page.view(), 240, 160));
    // Keeps the low 24 bits, so colours compare without the top byte.
    const auto rgb = [&](int x, int y) { return image.pixel(x, y) & 0xffffffu; };
    const layout::Rect home = p.box("#k2");
    // The label is a red block, so a point over it tells a painted list from a transparent one:
    // red would show through where white is expected.
    const int inside = home.right() - 4;  // right of the text, over the red label
    EXPECT_EQ(rgb(inside, home.y + home.height / 2), 0xffffffu) << "the list's background covers the label";
    // Any colour other than the list's white and the label's red counts, which leaves the exact
    // shade of the frame and of the highlight open.
    const auto frame = [&](int x, int y) { return rgb(x, y) != 0xffffffu && rgb(x, y) != 0xff0000u; };
    EXPECT_TRUE(frame(list.x, home.y + home.height / 2)) << "a frame on the list's left";
    EXPECT_TRUE(frame(inside, list.bottom() - 1)) << "a frame at the list's bottom";
    EXPECT_TRUE(frame(p.box("#k1").right() - 4, p.box("#k1").y + 4)) << "the chosen option stands out";
    p.page.click(p.layout.hit_test({p.box("#k3").x + 5, p.box("#k3").y + 3}));
    EXPECT_EQ(controls::value_text(p.page.find("#kind")), "Office");
    EXPECT_FALSE(p.page.view().is_popup_shown(p.page.find("#kind > popup")));
    // The key goes to the select while its list is closed: from Office, the third option, Up steps
    // back to Home.
    p.page.key(p.page.find("#kind"), events::kVkUp);
    EXPECT_EQ(controls::value_text(p.page.find("#kind")), "Home");
  }
}

TEST(LayoutPopups, ContextMenuOpensAtThePointer) {
  PopupPage p;
  layout::Rect r1 = p.box_of("r1"), r2 = p.box_of("r2"), r3 = p.box_of("r3");
  p.page.hover(p.at("r2"));
  // The position is relative to the element, so the menu is expected at the row's own corner plus
  // 60,10.
  p.page.mouse(events::kMouseDown, p.at("r2"), events::kPropButton, 60, 10);
  p.page.mouse(events::kMouseUp, p.at("r2"), events::kPropButton, 60, 10);
  ASSERT_TRUE(p.page.view().is_popup_shown(p.at("menu")));
  layout::Rect menu = p.box_of("menu");
  EXPECT_EQ(menu.x, r2.x + 60);
  EXPECT_EQ(menu.y, r2.y + 10);
  EXPECT_EQ(p.box_of("r1"), r1);
  EXPECT_EQ(p.box_of("r2"), r2);
  EXPECT_EQ(p.box_of("r3"), r3) << "the menu pushes no row down";
  expect_golden_png("popup_context_menu.png", paint::render_to_png(p.page.view(), 320, 240));
  layout::Rect item = p.box_of("delete");
  EXPECT_EQ(p.layout.hit_test({item.x + 4, item.y + 4}), p.at("delete"));
}

TEST(LayoutPopups, ContextMenuNearTheEdgeFlipsIntoTheView) {
  PopupPage p;
  layout::Rect r3 = p.box_of("r3");
  // Only the press is sent, and the menu already has its place. The row starts at 0, so a menu at
  // 300 that is wider than 20 would pass the view's right edge at 320; the width check below
  // proves that it had to move. Its top has room and stays at the pointer.
  p.page.mouse(events::kMouseDown, p.at("r3"), events::kPropButton, 300, 20);
  layout::Rect menu = p.box_of("menu");
  EXPECT_LE(menu.right(), 320) << "moved left to stay inside";
  EXPECT_GT(menu.width, 20);
  EXPECT_EQ(menu.y, r3.y + 20);
}

// The text of an editable select is for typing: a press there focuses it,
// its arrow or Alt+Down opens the list, and an empty list never opens.
TEST(LayoutPopups, EditableSelectOpensFromItsArrowOnly) {
  PopupPage p;
  dom::Element empty = p.at("empty");
  dom::Element list = p.page.find("#empty > popup");
  layout::Rect box = p.box_of("empty");
  // Ten pixels from the left is in the text part, so this press only gives the select the focus.
  p.page.mouse(events::kMouseDown, empty, events::kMainButton, 10, 5);
  p.page.mouse(events::kMouseUp, empty, events::kMainButton, 10, 5);
  EXPECT_EQ(p.page.view().focus(), empty);
  // Five pixels short of the right edge is on the arrow, where a press would open the list if it
  // had options.
  p.page.mouse(events::kMouseDown, empty, events::kMainButton, box.width - 5, 5);
  EXPECT_FALSE(p.page.view().is_popup_shown(list)) << "no options: nothing to drop";
  dom::Element(list).append_html("<option #bob>bob</option>");
  // No element is named here: the key relies on the focus the first press gave.
  p.page.press_key(events::kVkDown, events::kAltKey);
  EXPECT_TRUE(p.page.view().is_popup_shown(list));
  // The same keys close an open list, which also leaves it closed for the two presses that follow.
  p.page.press_key(events::kVkDown, events::kAltKey);
  EXPECT_FALSE(p.page.view().is_popup_shown(list));
  p.page.mouse(events::kMouseDown, empty, events::kMainButton, 10, 5);
  EXPECT_FALSE(p.page.view().is_popup_shown(list)) << "a press in its text";
  p.page.mouse(events::kMouseDown, empty, events::kMainButton, box.width - 5, 5);
  EXPECT_TRUE(p.page.view().is_popup_shown(list)) << "a press on its arrow";
}

}  // namespace
}  // namespace engine::testing
