// What a change restyles, and selectors that must stay linear: hover moves
// between rows restyle the two rows, not the page; sibling combinators see
// changes of the elements before them; a long descendant selector against a
// deep tree asks each node once per compound.
#include <gtest/gtest.h>

#include <string>

#include "engine/css/node_query.h"
#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/states.h"
#include "engine/testing/test_page.h"

namespace engine::css {
namespace {

// A thousand rows of one cell each make about 2,000 elements, so a restyle of the whole list
// stands out clearly from the handful the tests expect.
std::string list_page(std::string_view rules) {
  std::string html = "<html><head><style>" + std::string(rules) + "</style></head><body><div #list>";
  for (int i = 0; i < 1000; ++i) html += "<div .row #r" + std::to_string(i) + "><span .cell>x</span></div>";
  return html + "</div></body></html>";
}

// The first hover is done before the count is read, so the result covers just the move from row 10
// to row 11. EXPECT is used for the load because the ASSERT macros need a function that returns
// void.
std::size_t restyled_by_move(std::string_view rules) {
  testing::TestPage page;
  EXPECT_TRUE(page.load(list_page(rules)));
  page.hover(page.find("#r10"));
  std::size_t before = page.view().style_engine()->restyle_count();
  page.hover(page.find("#r11"));
  return page.view().style_engine()->restyle_count() - before;
}

TEST(Invalidation, HoverMoveRestylesOnlyWhatTheRulesReach) {
  // Background is not inherited, so the row losing the hover and the row gaining it are enough.
  // Colour is inherited, so each of the two rows brings its cell along and the count doubles.
  EXPECT_EQ(restyled_by_move(".row:hover { background: red } #list { color: blue }"), 2u) << "the two rows";
  EXPECT_EQ(restyled_by_move(".row:hover { color: red }"), 4u) << "their cells inherit the colour";
  EXPECT_EQ(restyled_by_move(".row:hover .cell { color: red }"), 4u) << "the rows and their cells";
  EXPECT_EQ(restyled_by_move(".row { color: red }"), 0u) << "no rule tests hover";
}

TEST(Invalidation, AdjacentCombinatorReachesTheNextRowOnly) {
  // Row 10 losing the hover changes row 11, and row 11 gaining it changes row 12; with their cells
  // that is 4.
  EXPECT_EQ(restyled_by_move(".row:hover + .row { background: red }"), 4u)
      << "the rows after the two hovered ones, with their cells";
  // One link more reaches rows 11, 12 and 13. Row 12 follows both hovered rows but is counted
  // once, so the result is 3 rows and 3 cells.
  EXPECT_EQ(restyled_by_move(".row:hover + .row + .row { background: red }"), 6u)
      << "the three rows after either, with their cells";
}

// Coming from the body, the pointer hovers the list together with the row. The list is an ancestor
// of all the rows, and its change of state must not spread to them, even when a rule tests its
// hover or a sibling rule is present.
TEST(Invalidation, PointerEnteringAListRestylesWhatItHovers) {
  for (std::string_view rules :
       {".row:hover .cell { color: red }", ".row:hover { color: red } #list:hover { }",
        ".row:hover > .cell { color: red } .row ~ p:hover { }"}) {
    testing::TestPage page;
    ASSERT_TRUE(page.load(list_page(rules)));
    page.hover(page.find("body"));
    std::size_t before = page.view().style_engine()->restyle_count();
    page.hover(page.find("#r10"));
    EXPECT_LE(page.view().style_engine()->restyle_count() - before, 4u) << rules;
  }
}

TEST(Invalidation, RestyleVisitsTheMarkedRowsNotTheList) {
  testing::TestPage page;
  ASSERT_TRUE(page.load(list_page(".row.on { color: red } .row:hover { background: #eee }")));
  const auto* engine = page.view().style_engine();
  // Visits count the elements walked through, not those restyled, so this catches a restyle that
  // searches the whole list for a few marked rows.
  std::size_t visited = engine->visit_count();
  // The value replaces the whole class attribute, so row has to be repeated for the row to keep
  // matching .row.
  page.find("#r500").set_attribute("class", "row on");
  page.hover(page.find("#r900"));
  // The rule matches the row and the colour reaches the cell by inheritance, so this read depends
  // on the restyle going one level below the changed row.
  EXPECT_EQ(page.style(page.find("#r500 > .cell"), "color"), "red");
  EXPECT_LT(engine->visit_count() - visited, 20u) << "the path down to two rows, not 2,000 elements";
}

TEST(Invalidation, SiblingCombinatorsFollowTheElementsBefore) {
  testing::TestPage page;
  ASSERT_TRUE(page.load(R"(<html><head><style>
input:checked + fieldset { -enabled: yes }
input:checked ~ p { -after: yes }
h1 + h2 { color: red }
</style></head><body><input #use type=radio><fieldset #set></fieldset><p #p1></p><p #p2></p>
<h1></h1><h2 #h2></h2></body></html>)"));
  // Reading the style before the change makes sure that a computed one exists, so the next read
  // passes only if the change of state threw it out.
  EXPECT_EQ(page.style(page.find("#set"), "-enabled"), "");
  page.find("#use").set_state(dom::kStateChecked);
  EXPECT_EQ(page.style(page.find("#set"), "-enabled"), "yes");
  // The second paragraph is not next to the input; the ~ combinator has to reach past the fieldset
  // and the first paragraph.
  EXPECT_EQ(page.style(page.find("#p2"), "-after"), "yes");
  EXPECT_EQ(page.style(page.find("#h2"), "color"), "red");
  // With the h1 gone the h2 follows a paragraph, so a removal has to restyle the sibling after it
  // as well.
  page.find("h1").remove();
  EXPECT_EQ(page.style(page.find("#h2"), "color"), "") << "the sibling before it left";
}

TEST(Invalidation, SiblingChainsSeeEveryLink) {
  testing::TestPage page;
  ASSERT_TRUE(page.load(R"(<html><head><style>
i:hover + b + u { -two: yes }
i.on + b { -class: yes }
i:checked ~ s .in { -deep: yes }
</style></head><body><i #i></i><b #b></b><u #u></u><p></p><s><em .in #in></em></s></body></html>)"));
  auto i = page.find("#i");
  page.hover(i);
  // The hover is on i and the styled element is two siblings on; b between them matches no state
  // itself but has to pass the change along.
  EXPECT_EQ(page.style(page.find("#u"), "-two"), "yes");
  page.hover(page.find("body"));
  EXPECT_EQ(page.style(page.find("#u"), "-two"), "");
  i.set_attribute("class", "on");
  EXPECT_EQ(page.style(page.find("#b"), "-class"), "yes");
  i.set_state(dom::kStateChecked);
  // The way from the changed element to the styled one goes sideways to a later sibling and then
  // down into it.
  EXPECT_EQ(page.style(page.find("#in"), "-deep"), "yes");
  i.set_state(0, dom::kStateChecked);
  EXPECT_EQ(page.style(page.find("#in"), "-deep"), "");
}

// A chain of elements that counts the questions the matcher asks.
struct Chain : NodeQuery {
  struct Item {
    std::string name;
    const Item* parent;
  };
  std::vector<Item> items;
  // Mutable because the matcher asks through const methods. The other answers are not counted: the
  // selectors used here hold nothing but element names, so each try of a compound asks for a name.
  mutable std::size_t asked = 0;
  explicit Chain(std::size_t depth) {
    // The items point at each other inside the vector. Without the reserve, growing it would move
    // them and leave the parent pointers dangling.
    items.reserve(depth);
    // The first item has no parent and is the top of the tree; the last is the deepest, and
    // matching starts there.
    for (std::size_t i = 0; i < depth; ++i) items.push_back({"div", i ? &items[i - 1] : nullptr});
  }
  static const Item* as(Handle h) { return static_cast<const Item*>(h); }
  std::string_view name(Handle h) const override {
    ++asked;
    return as(h)->name;
  }
  std::optional<std::string_view> attribute(Handle, std::string_view) const override { return std::nullopt; }
  Handle parent(Handle h) const override { return as(h)->parent; }
  Handle previous_sibling(Handle) const override { return nullptr; }
  unsigned states(Handle) const override { return 0; }
};

TEST(SelectorMatching, LongSelectorsAreLinearInDepth) {
  // Each selector has eight compounds. The two that begin with span fail at the very last step,
  // where a matcher that retried each way of placing the divs would take far longer than the
  // limit.
  for (const char* selector : {"span div div div div div div div", "span > div div > div div div > div div",
                               "div > div div div > div div > div div"}) {
    Chain chain(50);
    auto list = parse_selector_list(selector);
    ASSERT_TRUE(list);
    bool matched = matches(*list, &chain.items.back(), chain);
    // The chain holds nothing but divs, so a selector matches exactly when its first compound is a
    // div, told here by its first letter.
    EXPECT_EQ(matched, selector[0] == 'd') << selector;
    EXPECT_LE(chain.asked, 8u * 50u) << selector << ": each node at most once per compound";
  }
}

TEST(SelectorMatching, CombinatorsThatNeedASecondTry) {
  testing::TestPage page;
  ASSERT_TRUE(page.load(R"(<html><body><div .a><div .b><div .a><p #x>x</p></div></div></div>
<ul><li .x></li><li .y><i .z></i></li><li #t><i #deep></i></li></ul></body></html>)"));
  struct Case {
    const char* selector;
    const char* id;
    bool expected;
  };
  // The nearest candidate is often the wrong one. For .x ~ #t the sibling just before is .y, so
  // the search has to go on to .x, while .x + #t must stop there and fail. In .a > .a p the .b
  // between the two divs breaks the child link. Four li in a row cannot match, as the list has
  // three.
  const Case cases[] = {
      {".a > .b p", "x", true},
      {".b > .a > p", "x", true},
      {".a > .a p", "x", false},
      {"div.b div.a p", "x", true},
      {".a .b > .a > p", "x", true},
      {".b .b p", "x", false},
      {".x ~ #t", "t", true},
      {".x + #t", "t", false},
      {".y + #t", "t", true},
      {"ul > .x ~ li", "t", true},
      {".x ~ li > #deep", "deep", true},
      {".x + li > #deep", "deep", false},
      {".y ~ li .z", "deep", false},
      {"li ~ li ~ li #deep", "deep", true},
      {"li + li + li + li i", "deep", false},
  };
  for (const auto& c : cases) {
    dom::Element element = page.find(std::string("#") + c.id);
    ASSERT_TRUE(element) << c.id;
    EXPECT_EQ(matches(element, c.selector), c.expected) << c.selector;
  }
}

}  // namespace
}  // namespace engine::css
