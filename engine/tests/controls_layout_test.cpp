// The controls' popups and scrolling once layout gives boxes: a popup near
// the bottom of the view opens above its owner, and the wheel stops at the
// end of what a scroller holds.
#include <gtest/gtest.h>

#include "engine/css/selection.h"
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
