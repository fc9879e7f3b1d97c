// The controls' popups and scrolling once layout gives boxes: a popup near
// the bottom of the view opens above its owner, and the wheel stops at the
// end of what a scroller holds.
#include <gtest/gtest.h>

#include "engine/css/selection.h"
#include "engine/events/key_codes.h"
#include "engine/paint/render.h"
#include "layout_support.h"

namespace engine::testing {
namespace {

constexpr std::string_view kPage = R"(<html><head><style>
body { margin: 0 } #top, #bottom { height: 20px; width: 100px }
#spacer { height: 200px } #list { width: 100px; height: 40px }
#pane { height: 50px; overflow: auto } #tall { height: 130px }
</style></head><body>
<div #top>t</div><div #spacer></div><div #bottom>b</div>
<popup #list>items</popup><div #pane><div #tall>x</div></div>
</body></html>)";

TEST(ControlsWithLayout, PopupFlipsAboveWhenNoRoomBelow) {
  LaidOutPage laid(kPage, 300, 260);
  page::PageView& view = laid.page.view();
  dom::Element list = laid.page.find("#list");
  view.show_popup(list, laid.page.find("#top"), page::kBelow);
  EXPECT_EQ(view.popup_rect(list), (page::Rect{0, 20, 100, 40}));
  view.show_popup(list, laid.page.find("#bottom"), page::kBelow);
  EXPECT_EQ(view.popup_rect(list), (page::Rect{0, 180, 100, 40})) << "above #bottom (220..240)";
}

TEST(ControlsWithLayout, WheelStopsAtTheEnd) {
  LaidOutPage laid(kPage, 300, 320);
  page::PageView& view = laid.page.view();
  dom::Element pane = laid.page.find("#pane");
  laid.page.wheel(laid.page.find("#tall"), -1);
  EXPECT_EQ(view.scroll_position(pane).y, 48);
  laid.page.wheel(laid.page.find("#tall"), -5);
  EXPECT_EQ(view.scroll_position(pane).y, 80) << "130 held in 50";
  view.scroll_into_view(laid.page.find("#tall"), true);
  EXPECT_EQ(view.scroll_position(pane).y, 0);
  EXPECT_TRUE(view.take_scroll_requests().empty()) << "layout carried it out";
}

// A scrolling box's thumb answers the mouse where it is painted (a drag
// moves the content with it, a press above or below it moves a box's
// height), and a press inside the box gives it the scrolling keys.
TEST(ControlsWithLayout, AScrollersThumbDragsPagesAndTheKeysScroll) {
  LaidOutPage laid(kPage, 300, 320);
  page::PageView& view = laid.page.view();
  dom::Element pane = laid.page.find("#pane");
  const layout::Rect box = laid.box("#pane");
  const int strip = box.right() - 4;
  // The rows of the painted thumb, top to bottom.
  auto thumb = [&] {
    std::vector<int> dark;
    const std::string png = paint::render_to_png(view, 300, 320);
    cairo_surface_t* image = image_of(png);
    for (int y = box.y; y < box.bottom(); ++y)
      if (red_at(image, strip, y) < 200) dark.push_back(y);
    cairo_surface_destroy(image);
    return dark;
  };
  auto click = [&](int x, int y) {
    mouse_at(view, events::kMouseDown, x, y, events::kMainButton);
    mouse_at(view, events::kMouseUp, x, y, events::kMainButton);
  };
  // 130 pixels held in 50: the thumb is 19 long and travels 31 for 80 of scrolling.
  const std::vector<int> at_top = thumb();
  ASSERT_FALSE(at_top.empty()) << "no thumb painted";
  mouse_at(view, events::kMouseDown, strip, box.y + 10, events::kMainButton);
  mouse_at(view, events::kMouseMove, strip - 60, box.y + 25, events::kMainButton);
  mouse_at(view, events::kMouseUp, strip - 60, box.y + 25, events::kMainButton);
  EXPECT_EQ(view.scroll_position(pane).y, 39) << "15 pixels of the thumb are 39 of content";
  const std::vector<int> dragged = thumb();
  ASSERT_FALSE(dragged.empty());
  EXPECT_NEAR(dragged.front(), at_top.front() + 15, 1);
  mouse_at(view, events::kMouseMove, strip, box.y + 45);
  EXPECT_EQ(view.scroll_position(pane).y, 39) << "the drag went on after the release";
  click(strip, box.bottom() - 2);
  EXPECT_EQ(view.scroll_position(pane).y, 80) << "below the thumb: a page down, to the end";
  click(strip, box.y + 2);
  EXPECT_EQ(view.scroll_position(pane).y, 30) << "above the thumb: a page up";
  EXPECT_NE(view.focus(), pane) << "the thumb's presses leave the focus";

  click(box.x + 5, box.y + 5);
  EXPECT_EQ(view.focus(), pane);
  struct Press {
    unsigned key;
    int y;
  };
  for (const Press& press :
       {Press{events::kVkPageDown, 80}, Press{events::kVkHome, 0}, Press{events::kVkDown, 16},
        Press{events::kVkEnd, 80}, Press{events::kVkPageUp, 30}}) {
    EXPECT_TRUE(view.key(events::kKeyDown, press.key)) << press.key;
    EXPECT_EQ(view.scroll_position(pane).y, press.y) << press.key;
  }
}

// The window repaints on change notices: a scroll into view that moves the
// content must send one, or the screen keeps showing the old place.
TEST(ControlsWithLayout, ScrollIntoViewThatMovesAsksForARepaint) {
  LaidOutPage laid(R"(<html><head><style>
body { margin: 0 } #pane { height: 50px; overflow: auto } #pane p { height: 20px; margin: 0 }
</style></head><body><div #pane><p #first>1</p><p>2</p><p>3</p><p>4</p><p>5</p><p #last>6</p></div>
</body></html>)",
                   300, 320);
  page::PageView& view = laid.page.view();
  dom::Element pane = laid.page.find("#pane");
  int repaints = 0;
  const int listener = view.add_change_listener([&](const page::ChangeNotice& notice) {
    if (notice.impact != css::Impact::none) ++repaints;
  });
  view.scroll_into_view(laid.page.find("#first"));
  EXPECT_EQ(repaints, 0) << "already in place";
  view.scroll_into_view(laid.page.find("#last"));
  EXPECT_EQ(view.scroll_position(pane).y, 70);
  EXPECT_EQ(repaints, 1);
  view.remove_change_listener(listener);
}

}  // namespace
}  // namespace engine::testing
