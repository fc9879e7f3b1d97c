// Style sharing: elements with the same parent style and the same matched
// rules hold one style object, cousins included; an attribute, a state or a
// style of their own sets an element apart, and its values stay its own.
#include <gtest/gtest.h>

#include <string>

#include "engine/css/style_engine.h"
#include "engine/dom/states.h"
#include "engine/testing/test_page.h"

namespace engine::css {
namespace {

// Checks sharing by comparing style addresses: style() gives the pointer held by style_of, so two
// equal results mean one shared object, while page_.style() reads the value as text. The rows of
// kList differ in one thing at a time: r1 and r2 are alike, c3 adds an attribute that a rule
// tests, and r4 has its own font size. The fixture loads this page anew for each of its tests, so
// a test may change states, styles and sheets without undoing them. The size test at the end loads
// a page of its own.
constexpr std::string_view kList = R"(<html><head><style>
.row { padding: 2px } .cell { color: #333 } .row:checked .cell { color: red }
.cell[data-new] { font-weight: bold }
</style></head><body><div #list>
<div .row #r1><span .cell #c1>a</span></div>
<div .row #r2><span .cell #c2>b</span></div>
<div .row #r3><span .cell #c3 data-new>c</span></div>
<div .row #r4 style="font-size: 20px"><span .cell #c4>d</span></div>
</div></body></html>)";

class Sharing : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so no test runs on a page that did not
  // load.
  void SetUp() override { ASSERT_TRUE(page_.load(kList)); }
  // Compares identity, not content: two separate objects with equal values would still count as
  // different.
  const ComputedStyle* style(std::string_view selector) { return style_of(page_.find(selector)).get(); }
  testing::TestPage page_;
};

TEST_F(Sharing, RowsAndTheirCellsShareOneStyleEach) {
  EXPECT_EQ(style("#r1"), style("#r2"));
  EXPECT_EQ(style("#c1"), style("#c2")) << "cousins";
  EXPECT_NE(style("#c1"), style("#c3")) << "an attribute a rule tests";
  EXPECT_NE(style("#r1"), style("#r4")) << "a style attribute";
  // c1 and c4 match the same rule; the 20px their rows do not share is what parts them.
  EXPECT_NE(style("#c1"), style("#c4")) << "a different parent style";
  EXPECT_EQ(page_.style(page_.find("#c3"), "font-weight"), "bold");
  EXPECT_EQ(page_.style(page_.find("#c1"), "font-weight"), "");
  EXPECT_EQ(style("#c4")->font_size_px(), 20.0F);
  EXPECT_EQ(style("#c1")->font_size_px(), style("#list")->font_size_px());
}

TEST_F(Sharing, AStateOnOneRowChangesOnlyItsCell) {
  // The cell's own state does not change here. The rule .row:checked .cell reaches it through its
  // parent, so restyling has to go down from the row.
  page_.find("#r1").set_state(dom::kStateChecked);
  EXPECT_EQ(page_.style(page_.find("#c1"), "color"), "red");
  EXPECT_EQ(page_.style(page_.find("#c2"), "color"), "#333");
  EXPECT_NE(style("#c1"), style("#c2"));
  page_.find("#r2").set_state(dom::kStateChecked);
  EXPECT_EQ(style("#c1"), style("#c2")) << "both checked: shared again";
  // The first argument names the flags to set, the second the flags to clear.
  page_.find("#r1").set_state(0, dom::kStateChecked);
  page_.find("#r2").set_state(0, dom::kStateChecked);
  EXPECT_EQ(page_.style(page_.find("#c1"), "color"), "#333");
  EXPECT_EQ(page_.style(page_.find("#c2"), "color"), "#333");
}

TEST_F(Sharing, CodeStyleAndNewSheetsAreNotShared) {
  page_.find("#c2").set_style_attribute("color", "blue");
  EXPECT_EQ(page_.style(page_.find("#c2"), "color"), "blue");
  EXPECT_EQ(page_.style(page_.find("#c1"), "color"), "#333");
  page_.find("#c2").clear_style_attribute("color");
  EXPECT_EQ(page_.style(page_.find("#c2"), "color"), "#333");
  // A new sheet numbers its rules anew: styles matched before are not reused.
  auto sheet = page_.find("style");
  // The new text replaces the old rules as well, so the row loses its padding and reads as an
  // empty string.
  sheet.set_text(".cell { color: green }");
  EXPECT_EQ(page_.style(page_.find("#c1"), "color"), "green");
  EXPECT_EQ(page_.style(page_.find("#r1"), "padding-top"), "");
}

TEST(ComputedStyleSize, HoldsOnlyWhatIsSet) {
  testing::TestPage page;
  ASSERT_TRUE(page.load("<html><body><p #p style='margin-top: 3px'>x</p></body></html>"));
  auto p = style_of(page.find("#p"));
  EXPECT_TRUE(p->is_set(Property::margin_top));
  EXPECT_FALSE(p->is_set(Property::margin_left));
  EXPECT_EQ(p->length(Property::margin_top).value, 3.0F);
  EXPECT_EQ(p->keyword(Property::text_align), "left") << "unset reads the initial value";
  // sizeof counts the object itself, not storage it may point to.
  EXPECT_LT(sizeof(ComputedStyle), 256u);
}

}  // namespace
}  // namespace engine::css
