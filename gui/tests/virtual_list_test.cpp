// The windowed list on a small page of its own: rows of 20 pixels in a
// visible height of 120 (six whole rows), with a list of plain numbers.
#include "lists/virtual_list.h"

#include <gtest/gtest.h>

#include "base/app_events.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "engine/testing/test_page.h"
#include "painted_image.h"
#include "testing/list_handlers.h"

namespace {

using engine::dom::Element;
using namespace engine::events;

class number_list : public TeGui::virtual_list {
 public:
  number_list() : virtual_list(kAllGroups) {}
  int items = 0;
  int current_changes = 0;
  int renders = 0;
  int current_item = -1;

  // The list's own model of the current item.
  int current() const override { return current_item; }
  void set_current(int index) override { current_item = index; }

 protected:
  void render_item(const Element& /*list*/, Element row, int index, int /*count*/) override {
    ++renders;
    row.set_text(std::to_string(index));
    row.set_attribute("role", "option");
  }
  unsigned item_count() const override { return static_cast<unsigned>(items); }
  void current_changed() override { ++current_changes; }
};

constexpr const char* kPage = R"(<html><head><style>
#list { behavior: number-list; flow: horizontal; height: 120px; }
#other { behavior: number-list; }
#list [role=list] { width: *; height: *; overflow: hidden; }
#list [role=container] > div { height: 20px; }
#list [role=none] { visibility: hidden; }
#list widget { width: 10px; height: *; }
</style></head><body>
<div #list><div role=list><div role=container><div role=none></div></div></div><widget type=vscrollbar></widget></div>
</body></html>)";

class VirtualListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::testing::pin_test_fonts();
    page.view().layout().set_viewport({300, 400});
    ASSERT_TRUE(page.load(kPage));
    page.pump();
  }
  void load(int count) {
    list().items = count;
    page.view().post_event(page.find("#list"), TeGui::EV_LIST_DATA_READY);
    page.pump();
  }
  Element container() const { return page.find("[role=container]"); }
  std::vector<std::string> shown() const {
    std::vector<std::string> texts;
    for (const Element& row : page.find_all("[role=option]")) texts.push_back(row.text());
    return texts;
  }
  std::string bar_visibility() { return page.style(page.find("widget"), "visibility"); }
  bool key(unsigned code) {
    page.view().set_focus(page.find("#list"));
    return page.view().key(kKeyDown, code);
  }

  // The handler the page's list element got.
  number_list& list() const { return *lists.handler_for(page.find("#list")); }

  BehaviorRegistry registry;
  TeGui::testing::list_handlers<number_list> lists{"number-list", registry};
  engine::testing::TestPage page{registry};
};

TEST_F(VirtualListTest, RowElementsStayRowsPlusOneWhateverTheCount) {
  struct Case {
    int items;
    std::size_t options;
    bool empty;
    const char* bar;
  };
  for (const Case& c :
       {Case{0, 0, true, "collapse"}, Case{3, 3, false, "collapse"}, Case{6, 6, false, "collapse"},
        // One item more than whole rows: it is not wholly in sight, the bar reaches it.
        Case{7, 7, false, "visible"}, Case{8, 7, false, "visible"}, Case{5000, 7, false, "visible"}}) {
    load(c.items);
    EXPECT_EQ(list().rows(), 6) << c.items;
    EXPECT_EQ(container().child_count(), 7u) << c.items;
    EXPECT_EQ(shown().size(), c.options) << c.items;
    EXPECT_EQ(page.find("#list").has_attribute("empty"), c.empty) << c.items;
    EXPECT_EQ(bar_visibility(), c.bar) << c.items;
    EXPECT_FALSE(page.find("#list").has_state(engine::dom::kStateBusy));
  }
}

// A step moves the row elements round: only the rows that come into sight
// are filled, and the list looks as if every row had been filled again.
TEST_F(VirtualListTest, StepsFillOnlyTheRowsThatComeIntoSight) {
  load(1000);
  const Element bar = page.find("widget");
  struct Step {
    ScrollCommand command;
    int position;
    int first;
    int renders;
  };
  for (const Step& step :
       {Step{kScrollStepPlus, 0, 1, 1}, Step{kScrollPagePlus, 0, 7, 6}, Step{kScrollStepMinus, 0, 6, 1},
        Step{kScrollPageMinus, 0, 0, 6}, Step{kScrollPosition, 500, 500, 7}}) {
    list().renders = 0;
    page.view().scroll(bar, step.command, step.position);
    page.pump();
    EXPECT_EQ(list().first_shown(), step.first);
    EXPECT_EQ(list().renders, step.renders) << step.first;
    std::vector<std::string> expected;
    for (int i = 0; i < 7; ++i) expected.push_back(std::to_string(step.first + i));
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(container().child_count(), 7u);
  }
  page.view().scroll(bar, kScrollStepPlus);
  page.view().scroll(bar, kScrollStepPlus);
  page.pump();
  const std::string stepped = engine::paint::render_to_png(page.view(), 300, 200);
  list().redraw(page.find("#list"), false);
  page.pump();
  EXPECT_EQ(engine::paint::render_to_png(page.view(), 300, 200), stepped);
}

TEST_F(VirtualListTest, WheelEndAndResizeMoveTheWindow) {
  load(1000);
  page.wheel(page.find("[role=container] > div"), -1);
  EXPECT_EQ(list().first_shown(), 1);
  EXPECT_EQ(shown().front(), "1");
  page.view().scroll(page.find("widget"), kScrollEnd);
  page.pump();
  EXPECT_EQ(list().first_shown(), 995);  // one empty row after the last item
  EXPECT_EQ(shown().back(), "999");
  EXPECT_EQ(shown().size(), 5u);
  page.find("#list").set_style_attribute("height", "160px");
  page.pump();
  EXPECT_EQ(list().rows(), 8);
  EXPECT_EQ(container().child_count(), 9u);
  EXPECT_EQ(list().first_shown(), 992);  // the last item in the last whole row
  EXPECT_EQ(shown().back(), "999");
  page.find("#list").set_style_attribute("height", "60px");
  page.pump();
  EXPECT_EQ(container().child_count(), 9u);  // surplus rows stay, unused
  EXPECT_EQ(shown().size(), 4u);
}

TEST_F(VirtualListTest, ArrowKeysMoveTheCurrentItemAndOtherKeysPass) {
  load(10);
  EXPECT_FALSE(key(kVkDown));  // no current item: the page has the key
  list().set_current(0);
  EXPECT_FALSE(key(kVkTab));
  EXPECT_FALSE(key(kVkEnter));
  EXPECT_TRUE(key(kVkUp));  // at the first item: nothing moves
  EXPECT_EQ(list().current_changes, 0);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(key(kVkDown));
  EXPECT_EQ(list().current(), 7);
  EXPECT_EQ(list().first_shown(), 2);  // the current item is the last whole row
  EXPECT_EQ(list().current_changes, 7);

  load(3);  // fewer items: the current one moves from the last of them
  EXPECT_TRUE(key(kVkUp));
  EXPECT_EQ(list().current(), 1);
}

// The scroll bar the engine draws answers the mouse where it is painted: a
// press on the track below the thumb moves a page, a drag of the thumb moves
// the rows with it; once the rows were pressed the scrolling keys move them.
TEST_F(VirtualListTest, TheScrollBarAnswersTheMouseAndTheRowsTheKeys) {
  load(60);
  const Element bar = page.find("widget");
  const engine::layout::Rect track = page.view().layout().box(bar).value();
  const int column = track.x + track.width / 2;
  // The rows of the painted thumb, top to bottom.
  auto thumb = [&] {
    const std::string png = engine::paint::render_to_png(page.view(), 300, 400);
    TeGui::testing::painted_image image(png);
    std::vector<int> dark;
    for (int y = track.y; image.ok() && y < track.bottom(); ++y)
      if (image.red(column, y) < 200) dark.push_back(y);
    return dark;
  };
  auto click = [&](int y) {
    engine::testing::mouse_at(page.view(), kMouseDown, column, y, kMainButton);
    engine::testing::mouse_at(page.view(), kMouseUp, column, y, kMainButton);
    page.pump();
  };
  const std::vector<int> at_top = thumb();
  ASSERT_FALSE(at_top.empty()) << "no thumb painted";
  click(track.bottom() - 4);
  EXPECT_EQ(list().first_shown(), 6) << "the track below the thumb moved no page";
  const std::vector<int> paged = thumb();
  ASSERT_FALSE(paged.empty());
  EXPECT_GT(paged.front(), at_top.front());

  // The thumb is 16 pixels on a 120-pixel track: 104 pixels carry the
  // values 0 to 54, so 52 pixels down are 27 items.
  const int grip = (paged.front() + paged.back()) / 2;
  engine::testing::mouse_at(page.view(), kMouseDown, column, grip, kMainButton);
  engine::testing::mouse_at(page.view(), kMouseMove, column, grip + 26, kMainButton);
  engine::testing::mouse_at(page.view(), kMouseMove, column + 40, grip + 52, kMainButton);
  engine::testing::mouse_at(page.view(), kMouseUp, column + 40, grip + 52, kMainButton);
  page.pump();
  EXPECT_EQ(list().first_shown(), 33) << "the thumb's drag did not move the rows";
  EXPECT_EQ(shown().front(), "33");
  const std::vector<int> dragged = thumb();
  ASSERT_FALSE(dragged.empty());
  EXPECT_NEAR(dragged.front(), paged.front() + 52, 2) << "the thumb was not painted where it was dropped";
  engine::testing::mouse_at(page.view(), kMouseMove, column, track.y + 2);
  EXPECT_EQ(list().first_shown(), 33) << "the drag went on after the release";

  // Keys where the rows have the focus.
  const Element row = page.find("[role=option]");
  const engine::layout::Rect row_box = page.view().layout().box(row).value();
  engine::testing::mouse_at(page.view(), kMouseDown, row_box.x + 5, row_box.y + 5, kMainButton);
  engine::testing::mouse_at(page.view(), kMouseUp, row_box.x + 5, row_box.y + 5, kMainButton);
  struct Press {
    unsigned key;
    int first;
  };
  for (const Press& press : {Press{kVkPageDown, 39}, Press{kVkDown, 40}, Press{kVkPageUp, 34},
                             Press{kVkUp, 33}, Press{kVkEnd, 55}, Press{kVkHome, 0}}) {
    EXPECT_TRUE(page.view().key(kKeyDown, press.key)) << press.key;
    page.pump();
    EXPECT_EQ(list().first_shown(), press.first) << press.key;
  }
}

TEST_F(VirtualListTest, ItemsThatArriveWhileHiddenShowWhenShown) {
  Element holder = page.find("#list");
  holder.set_style_attribute("visibility", "collapse");
  page.pump();
  load(4);
  EXPECT_TRUE(holder.has_state(engine::dom::kStateBusy));
  EXPECT_TRUE(shown().empty());
  holder.set_style_attribute("visibility", "visible");
  page.pump();
  EXPECT_EQ(shown().size(), 4u);
}

// Each list element has a handler of its own, and a list that goes takes
// its handler with it: no state passes from one list to another.
TEST_F(VirtualListTest, EveryListElementHasAHandlerOfItsOwnThatGoesWithIt) {
  load(30);
  page.find("body").append_html(
      "<div #other><div role=list><div role=container><div role=none></div></div></div>"
      "<widget type=vscrollbar></widget></div>");
  page.pump();
  Element other = page.find("#other");
  ASSERT_TRUE(other.is_valid());
  number_list* second = lists.handler_for(other);
  ASSERT_NE(second, nullptr) << "the second list got no handler";
  EXPECT_NE(second, &list());
  EXPECT_EQ(second->items, 0) << "the second list shares the first one's items";
  EXPECT_EQ(list().items, 30);

  other.remove();
  page.pump();
  EXPECT_EQ(lists.handler_for(other), nullptr) << "the removed list's handler lives on";
  EXPECT_EQ(list().items, 30);
}

}  // namespace
