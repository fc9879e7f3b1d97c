/*
 * Loads small pages and checks what the layout engine answers about them: minimum sizes, hit
 * tests, box areas, scrolling, size events and how much is laid out again after a change. Each
 * test builds its own LaidOutPage, already laid out when its constructor returns, so later steps
 * measure changes against a finished layout. A change reaches the boxes through update(), through
 * pump() running the posted layout, or through the next query, which brings the layout up to date
 * first. The last tests replay edits and compare the kept boxes with a page loaded afresh from the
 * same markup.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/events/event_handler.h"
#include "layout_support.h"

namespace engine::testing {
namespace {

using layout::BoxArea;
using layout::Origin;
using layout::Point;
using layout::Rect;

// An element without an id answers with its tag, which is how the hit tests can expect "body"; a
// null element gives "(none)", so a miss shows up as a readable mismatch.
std::string id_of(const dom::Element& element) {
  if (!element) return "(none)";
  auto id = element.get_attribute("id");
  return id ? *id : element.tag();
}

// The height is asked for at its own width, not at min_width or the page's 800: six short words
// have a min_width of 30, yet at 60 they take three lines of 16, so 48.
struct MinSizeCase {
  // Becomes the suffix of the generated test name, so it must be unique and hold letters, digits
  // and underscores alone.
  const char* name;
  const char* body;  // inside <body>, with the sheet below
  int min_width;
  int width_for_height;
  int min_height;
};

// Zero margins and a fixed 16px line make the expected numbers plain sums: .fixed with .pad is 100
// + 2 * 10 = 120 wide and 10 + 2 * 10 = 30 high, and a text's height is its line count times 16.
constexpr const char* kMinSheet =
    "<style>html, body { margin: 0 } body { display: block; font-size: 12px; line-height: 16px }"
    " .row { flow: horizontal } .fixed { width: 100px; height: 10px } .pad { padding: 10px }"
    " .list { height: *; min-height: 40px }</style>";

class MinSize : public ::testing::TestWithParam<MinSizeCase> {};

TEST_P(MinSize, WidthAndHeightForWidth) {
  const auto& c = GetParam();
  LaidOutPage laid_out(std::string("<html><head>") + kMinSheet + "</head><body>" + c.body + "</body></html>",
                       800, 600);
  EXPECT_EQ(laid_out.layout.min_width(), c.min_width);
  // Asked after min_width on the same page, so neither measurement may depend on what the other
  // left behind.
  EXPECT_EQ(laid_out.layout.min_height(c.width_for_height), c.min_height);
  // Measuring leaves the page's own layout as it was.
  EXPECT_EQ(laid_out.box("html").width, 800);
  EXPECT_EQ(laid_out.box("html").height, 600);
}

// Boxes in a row add their widths (100 + 100) but share one height of 10. The filling list counts
// with its min-height, 10 + 40 = 50. Six CJK characters of 12px break two to a line at width 30,
// giving 3 * 16 = 48, while nowrap text stays at 16 even when asked at 30.
INSTANTIATE_TEST_SUITE_P(
    Pages, MinSize,
    ::testing::Values(
        MinSizeCase{"empty", "", 0, 300, 0},
        MinSizeCase{"fixed_box_with_padding", "<div .fixed .pad></div>", 120, 300, 30},
        MinSizeCase{"side_by_side", "<div .row><div .fixed></div><div .fixed></div></div>", 200, 300, 10},
        MinSizeCase{"longest_word_decides", "<p>tiny enormousword</p>", 86, 1000, 16},
        MinSizeCase{"narrow_width_wraps_text", "<p>one two three four five six</p>", 30, 60, 48},
        MinSizeCase{"nowrap_keeps_one_line", "<p style='white-space: nowrap'>one two three</p>", 78, 30, 16},
        MinSizeCase{"fill_list_takes_its_minimum", "<div .fixed></div><div .list></div>", 100, 300, 50},
        MinSizeCase{"cjk_breaks_between_characters", "<p>中文中文中文</p>", 12, 30, 48}),
    [](const auto& info) { return std::string(info.param.name); });

// The hit points depend on this geometry. The frame covers x 10 to 310 and y 10 to 210; in it the
// overlay covers 20 to 280 by 30 to 170, the low box 10 to 110 both ways, and the corner starts at
// 260, 185. After the frame's 10px margin the scroller runs from 220 to 280 and the clipping box
// from 280 to 310. Changing one height shifts every expected point below it.
constexpr const char* kHitPage = R"(<html><head><style>
html, body { margin: 0; height: 100% } body { display: block; font-size: 12px }
#frame { position: relative; width: 300px; height: 200px; margin: 10px }
#nudged { position: relative; left: 5px; top: 7px; height: 20px }
#overlay { position: absolute; left: 10px; top: 20px; right: 30px; bottom: 40px; z-index: 2 }
#low { position: absolute; left: 0; top: 0; width: 100px; height: 100px; z-index: 1 }
#corner { position: absolute; right: 0; bottom: 0; width: 50px; height: 25px }
#scroller { overflow: auto; height: 60px; width: 100px }
#scroller div { height: 25px }
#clipped { overflow: hidden; height: 30px; width: 100px }
#tall { height: 50px }
#ghost { visibility: hidden; height: 20px }
</style></head><body>
<div #frame><div #nudged></div><div #overlay></div><div #low></div><div #corner></div></div>
<div #scroller><div #s1></div><div #s2></div><div #s3></div><div #s4></div></div>
<div #clipped><div #tall></div></div>
<div #ghost></div>
<p #text>plain <b #bold>bold</b> end</p>
</body></html>)";

struct HitCase {
  Point point;
  // An id, or the tag name where the element has none, as id_of gives it.
  const char* expected;
};

TEST(LayoutHitTest, PointsReachTheDeepestTopmostElement) {
  LaidOutPage laid_out(kHitPage, 400, 500);
  // Where the bold run starts depends on the width of the text before it, so its points are taken
  // from the layout instead of being written as numbers.
  Rect bold = laid_out.box("#bold");
  // Each overlap is probed where the layers differ: 25, 35 lies in the overlay, the low box and
  // the nudged row at once, while 15, 25 is left of the overlay and so falls to the low box. The
  // last point is the final pixel of the 400 by 500 view.
  const HitCase cases[] = {
      {{290, 12}, "frame"},   // inside the frame, beside every overlay
      {{25, 35}, "overlay"},  // z-index 2 covers the lower overlay and the nudged row
      {{15, 25}, "low"},      // z-index 1 covers the nudged row
      {{205, 21}, "nudged"},  // moved by 5,7: its old place at the top is the frame's
      {{205, 15}, "frame"},
      {{300, 200}, "corner"},  // placed from the right and bottom
      {{5, 225}, "s1"},        // scroller starts at 220
      {{5, 300}, "tall"},      // below the scroller: inside the clipping box's child
      {{5, 315}, "body"},      // the tall child is cut off at 310
      {{5, 320}, "body"},      // a hidden element is not hit
      {{bold.x + 2, bold.y + 2}, "bold"},
      {{bold.x - 10, bold.y + 2}, "text"},
      {{399, 499}, "body"},
  };
  for (const auto& c : cases) {
    // The point goes into the message because all cases share this one assertion.
    EXPECT_EQ(id_of(laid_out.layout.hit_test(c.point)), c.expected) << c.point.x << "," << c.point.y;
  }
  // Scrolled by 30, the point over the first row now finds the second.
  laid_out.layout.set_scroll_position(laid_out.page.find("#scroller"), {0, 30});
  // The point lies 5 below the scroller's top; with the scroll of 30 that is 35 in its content,
  // inside the second row (25 to 50).
  EXPECT_EQ(id_of(laid_out.layout.hit_test({5, 225})), "s2");
}

TEST(LayoutQueries, BoxesInEachAreaAndOrigin) {
  LaidOutPage laid_out(
      "<html><head><style>html, body { margin: 0 } body { display: block }"
      " #s { overflow: auto; height: 50px; margin: 4px; border: 2px solid; padding: 3px }"
      " #s div { height: 40px; margin: 5px }</style></head>"
      "<body><div #s><div #a></div><div #b></div></div></body></html>",
      200, 200);
  // Each area takes one ring off the last: 200 wide less margins of 4 is 192, less borders of 2 is
  // 188, less paddings of 3 is 182. Heights grow the other way from the content's 50: 56, 60, 68.
  EXPECT_EQ(laid_out.box("#s", BoxArea::margin), (Rect{0, 0, 200, 68}));
  EXPECT_EQ(laid_out.box("#s", BoxArea::border), (Rect{4, 4, 192, 60}));
  EXPECT_EQ(laid_out.box("#s", BoxArea::padding), (Rect{6, 6, 188, 56}));
  EXPECT_EQ(laid_out.box("#s", BoxArea::content), (Rect{9, 9, 182, 50}));
  // Rows keep both margins between them: 9 + 5 + 40 + 5 + 5 = 64. The width is the content's 182
  // less 5 on either side.
  EXPECT_EQ(laid_out.box("#b"), (Rect{14, 64, 172, 40}));
  // From the padding box's top: the rows with their margins, then the bottom padding.
  EXPECT_EQ(laid_out.layout.scroll_extent(laid_out.page.find("#s")), (layout::Size{188, 106}));
  // The extent of 106 less the padding box's height of 56 leaves 50 to scroll.
  laid_out.layout.set_scroll_position(laid_out.page.find("#s"), {0, 1000});  // clamped to the end
  EXPECT_EQ(laid_out.layout.scroll_position(laid_out.page.find("#s")), (Point{0, 50}));
  // Boxes are reported where scrolling has put them: 64 - 50 = 14.
  EXPECT_EQ(laid_out.box("#b"), (Rect{14, 14, 172, 40}));
  // Asks the layout itself, since the helper box() would turn the missing answer into a rectangle
  // of -1s.
  EXPECT_FALSE(laid_out.layout.box(laid_out.page.find("#missing")));
}

TEST(LayoutQueries, RootScrollingMovesViewButNotRootCoordinates) {
  LaidOutPage laid_out(
      "<html style='overflow: auto; margin: 0'><body style='display: block; margin: 0'>"
      "<div #a style='height: 500px'></div><div #b style='height: 20px'></div></body></html>",
      100, 200);
  laid_out.layout.set_scroll_position(laid_out.page.root(), {0, 150});
  // Root coordinates ignore the root's own scroll, so the box stays at 500; in the view it stands
  // at 500 - 150 = 350.
  EXPECT_EQ(laid_out.layout.box(laid_out.page.find("#b"), BoxArea::border, Origin::root)->y, 500);
  EXPECT_EQ(laid_out.layout.box(laid_out.page.find("#b"), BoxArea::border, Origin::view)->y, 350);
  EXPECT_FALSE(laid_out.layout.is_on_screen(laid_out.page.find("#b")));  // below the 200-pixel view
  laid_out.layout.scroll_into_view(laid_out.page.find("#b"));
  // Just far enough to bring the bottom edge in: 500 + 20 - 200 = 320.
  EXPECT_EQ(laid_out.layout.scroll_position(laid_out.page.root()).y, 320);
  EXPECT_TRUE(laid_out.layout.is_on_screen(laid_out.page.find("#b")));
  // Hit tests take view coordinates: 185 + 320 = 505, inside #b's 500 to 520.
  EXPECT_EQ(id_of(laid_out.layout.hit_test({5, 185})), "b");
}

TEST(LayoutQueries, ScrollIntoViewPlainAndToTop) {
  LaidOutPage laid_out(kHitPage, 400, 500);
  auto scroller = laid_out.page.find("#scroller");
  auto s4 = laid_out.page.find("#s4");
  // The fourth row spans 75 to 100 in a scroller that shows 60, so it is cut off although the
  // scroller itself is in view.
  EXPECT_FALSE(laid_out.layout.is_on_screen(s4));
  laid_out.layout.scroll_into_view(s4);
  // 100 - 60 = 40.
  EXPECT_EQ(laid_out.layout.scroll_position(scroller).y, 40);  // its bottom meets the scroller's
  EXPECT_TRUE(laid_out.layout.is_on_screen(s4));
  laid_out.layout.scroll_into_view(laid_out.page.find("#s3"));
  EXPECT_EQ(laid_out.layout.scroll_position(scroller).y, 40);  // already in sight: nothing moves
  // With true the row's top goes to the scroller's top, at 25 for the second row.
  laid_out.layout.scroll_into_view(laid_out.page.find("#s2"), true);
  EXPECT_EQ(laid_out.layout.scroll_position(scroller).y, 25);
  laid_out.layout.scroll_into_view(laid_out.page.find("#s1"));
  EXPECT_EQ(laid_out.layout.scroll_position(scroller).y, 0);
  // A hidden element counts as off screen wherever its box lies, while a box partly cut off, as
  // #tall is at 30 of its 50, still counts as on screen.
  EXPECT_FALSE(laid_out.layout.is_on_screen(laid_out.page.find("#ghost")));
  EXPECT_TRUE(laid_out.layout.is_on_screen(laid_out.page.find("#tall")));
}

// Records which elements got size events.
class SizeRecorder : public events::EventHandler {
 public:
  SizeRecorder() : EventHandler(events::kSizeGroup) {}
  bool on_size(const dom::Element& self) override {
    sized.insert(id_of(self));
    return false;
  }
  // A set, so the order of events and repeats for one element do not matter. It keeps growing
  // until a test clears it, which must happen before each new change for the exact comparison to
  // hold.
  std::set<std::string> sized;
};

TEST(LayoutSizeEvents, ResizeReachesOnlyBoxesThatChanged) {
  SizeRecorder recorder;  // outlives the page, which detaches it
  LaidOutPage laid_out(read_fixture("layout/fill_units.html"), 500, 360);
  // Only elements with an id are watched, because the recorder tells them apart by id. The first
  // layout is already done, so what it hears comes from the changes below.
  laid_out.page.root().visit([&](const dom::Element& e) {
    if (e.get_attribute("id")) laid_out.page.view().attach_handler(e, &recorder, events::kSizeGroup);
  });
  // Only the width changes here and only the height in the next resize, so each expected set names
  // the boxes that depend on that one direction.
  laid_out.layout.set_viewport({600, 360});
  laid_out.page.pump();  // the posted layout runs
  EXPECT_EQ(recorder.sized,
            (std::set<std::string>{"toolbar", "panes", "right", "list", "weighted", "composer"}));
  recorder.sized.clear();
  laid_out.layout.set_viewport({600, 400});
  laid_out.page.pump();
  EXPECT_EQ(recorder.sized, (std::set<std::string>{"panes", "left", "right", "list"}));
  recorder.sized.clear();
  laid_out.page.find("#composer").set_style_attribute("height", "80px");
  laid_out.page.pump();
  EXPECT_EQ(recorder.sized, (std::set<std::string>{"composer", "list"}));
}

// The rows of a long list that clip leave their content until painted, but
// not a row holding an element that listens for its size: off screen, it
// still hears of a new width in the same update.
TEST(LayoutSizeEvents, AnElementInARowOffScreenHearsItsNewSize) {
  std::string rows;
  // Forty rows of 20px make 800px in a view of 100, so row 1 is in sight while rows 30 and 35 are
  // far below it.
  for (int i = 0; i < 40; ++i) {
    std::string n = std::to_string(i);
    rows += "<div .row><div .half #c" + n + ">row " + n + "</div></div>";
  }
  SizeRecorder recorder;
  LaidOutPage laid_out(
      "<html><head><style>html, body { margin: 0; height: 100% } #list { height: 100%; overflow: auto }"
      " .row { height: 20px; overflow: hidden } .half { width: 50% }</style></head><body><div #list>" +
          rows + "</div></body></html>",
      400, 100);
  // One listener in a row on screen and one far off it, so that both paths must report the same
  // change.
  for (const char* id : {"#c1", "#c30"})
    laid_out.page.view().attach_handler(laid_out.page.find(id), &recorder, events::kSizeGroup);
  laid_out.layout.set_viewport({300, 100});
  laid_out.page.pump();
  EXPECT_EQ(recorder.sized, (std::set<std::string>{"c1", "c30"}));
  // Half of the new 300, where it was half of 400 before.
  EXPECT_EQ(laid_out.box("#c30").width, 150);
  // A handler added to a row that waits hears of the row's first layout at
  // the next update, not in the middle of the query that laid it out.
  recorder.sized.clear();
  laid_out.page.view().attach_handler(laid_out.page.find("#c35"), &recorder, events::kSizeGroup);
  // This query is what lays the waiting row out; the event it causes is held for the next pump.
  EXPECT_EQ(laid_out.box("#c35").width, 150);
  EXPECT_TRUE(recorder.sized.empty());
  laid_out.page.pump();
  EXPECT_EQ(recorder.sized, (std::set<std::string>{"c35"}));
}

TEST(LayoutIncremental, ClassChangeRelaysOnlyItsPath) {
  std::string rows;
  for (int i = 0; i < 200; ++i)
    rows += "<div .row #r" + std::to_string(i) + ">row " + std::to_string(i) + "</div>";
  LaidOutPage laid_out(
      "<html><head><style>body { display: block; font-size: 12px } .row { height: 20px }"
      " .big { height: 40px } .red { color: red }</style></head><body><div #list>" +
          rows + "</div></body></html>",
      400, 300);
  // Taken before the change, so that the later check measures the shift alone.
  Rect last = laid_out.box("#r199");
  // The attribute replaces the whole class list, so "row" has to be repeated. Both rules set a
  // height and the later one, .big, wins, so the row grows from 20 to 40.
  laid_out.page.find("#r10").set_attribute("class", "row big");
  laid_out.layout.update();
  EXPECT_EQ(laid_out.layout.last_pass_boxes(), 4u);  // the row, the list, body, html
  // The last row was not laid out again, yet it reports its new place, 20 further down.
  EXPECT_EQ(laid_out.box("#r199").y, last.y + 20);
  laid_out.page.find("#r11").set_attribute("class", "row red");  // colour only: nothing moves
  laid_out.layout.update();
  EXPECT_EQ(laid_out.layout.last_pass_boxes(), 0u);
  // No box was recomputed, but the new colour still has to be painted.
  EXPECT_TRUE(laid_out.layout.needs_paint());
}

TEST(LayoutIncremental, TreeAndTextChangesMoveWhatFollows) {
  LaidOutPage laid_out(
      "<html><head><style>html, body { margin: 0 } body { display: block; width: 100px; font-size: 12px;"
      " line-height: 16px } div { height: 10px }</style></head>"
      "<body><p #t>short</p><div #a></div><div #b></div></body></html>",
      300, 300);
  EXPECT_EQ(laid_out.box("#a").y, 16);
  // Nothing calls update() or pump() here: the next box query must notice the change by itself.
  laid_out.page.find("#t").set_text("a much longer text that wraps over several lines");
  // Three lines of 16 at a width of 100.
  EXPECT_EQ(laid_out.box("#t").height, 48);
  EXPECT_EQ(laid_out.box("#a").y, 48);
  laid_out.page.find("#a").set_style_attribute("visibility", "collapse");
  // A collapsed element has no box at all, so #b moves up from 58 into its place at 48.
  EXPECT_FALSE(laid_out.layout.box(laid_out.page.find("#a")));
  EXPECT_EQ(laid_out.box("#b").y, 48);
  laid_out.page.find("#a").clear_style_attribute("visibility");
  laid_out.page.find("#b").remove();
  laid_out.page.find("body").append_html("<div #c></div>");
  // With #a back at 48 and 10 high and #b gone, the new element lands at 58 and the body ends at
  // 68.
  EXPECT_EQ(laid_out.box("#c").y, 58);
  EXPECT_EQ(laid_out.box("body").height, 68);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// After any series of changes (written into the markup, so that a fresh
// page can be loaded from it) the kept boxes must equal a fresh layout of
// the same markup: a box reused when it should have been recomputed shows
// up as a difference.
void expect_same_as_fresh(LaidOutPage& changed, const std::vector<std::function<void()>>& steps) {
  // Steps build on one another and the comparison follows each of them, so a failure points at the
  // first step that went wrong.
  for (const auto& step : steps) {
    step();
    changed.page.pump();
    std::string markup = changed.page.root().outer_html();
    // The viewport is read anew each time because a step may resize it; it is not part of the
    // markup.
    LaidOutPage fresh(markup, changed.layout.viewport().width, changed.layout.viewport().height);
    // ASSERT leaves this helper at the first difference, so the steps after it, which would start
    // from a differing page, do not run.
    ASSERT_EQ(dump_layout(changed.layout), dump_layout(fresh.layout)) << markup;
  }
}

TEST(LayoutIncremental, ChangedPageMatchesAFreshLayout) {
  LaidOutPage changed(read_fixture("layout/fill_units.html"), 500, 360);
  auto& page = changed.page;
  // Styles are written through the style attribute so that they appear in outer_html. The resize
  // falls between hiding #pushed and showing it again, so that box returns to a page of another
  // size.
  expect_same_as_fresh(changed, {
                                    [&] { page.find("#composer").set_attribute("style", "height: 70px"); },
                                    [&] { page.find("#left").set_attribute("style", "width: 200px"); },
                                    [&] {
                                      page.find("#list").append_html(
                                          "<p>新的一行 a new line of text that wraps in the list</p>");
                                    },
                                    [&] { page.find("#toolbar button").set_text("a much longer label"); },
                                    [&] { page.find("#weighted .two").set_attribute("class", "one"); },
                                    [&] { page.find("#pushed").set_attribute("style", "display: none"); },
                                    [&] {
                                      changed.layout.set_viewport({420, 300});
                                    },
                                    [&] { page.find("#pushed").remove_attribute("style"); },
                                    [&] { page.find("#list p").remove(); },
                                });
}

TEST(LayoutIncremental, ChangedTextAndOverlaysMatchAFreshLayout) {
  LaidOutPage changed(read_fixture("layout/inline_text.html"), 400, 400);
  auto& page = changed.page;
  // The last two kinds of change belong together: the added span is placed from the right, and
  // making the body position: relative then changes the block it is placed against.
  expect_same_as_fresh(
      changed, {
                   [&] { page.find("#wrap").set_text("短"); },
                   [&] { page.find("#bold").set_text("a bold run long enough to wrap onto the next line"); },
                   [&] { page.find("#chip1").set_attribute("style", "width: 90px; height: 30px"); },
                   [&] { page.find("#logo").set_attribute("src", "res:stripe.png"); },
                   [&] { page.find("body").set_attribute("style", "width: 150px"); },
                   [&] {
                     page.find("#cjk").append_html(
                         "<span #added style='position: absolute; right: 0; top: 5px'>浮</span>");
                   },
                   [&] { page.find("body").set_attribute("style", "position: relative; width: 180px"); },
               });
}

}  // namespace
}  // namespace engine::testing
