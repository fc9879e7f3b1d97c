// The cascade on a page: specificity, style attribute, run-time style,
// state rules, behavior names, custom properties, media types, lazy restyle.
#include <gtest/gtest.h>

#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/states.h"
#include "engine/testing/test_page.h"
#include "golden.h"

namespace engine::css {
namespace {

// The paragraphs set rules against each other: #special also has both classes of the green rule,
// #e meets an important colour with a style attribute, and #b is matched by two equally specific
// rules once the contrast medium is on. The button gets behaviors from several rules.
constexpr std::string_view kPage = R"(<html><head>
<style>
p { color: black; -key: base }
p.note { color: blue }
#special { color: red }
p.note.big { color: green }
.important { color: orange !important }
#d { context-menu: selector(menu#cm-edit); display: block }
p:checked { -value: on }
[collapsed] { visibility: collapse }
button { behavior: button-like }
.twice { behavior: first second }
div.inherits { visibility: hidden }
.res { behavior: + resource }
</style>
<link rel="stylesheet" href="res:extra.css">
<style media="contrast-screen">p.note { color: white }</style>
</head>
<body>
<p #a>plain</p>
<p #b .note>note</p>
<p #special .note .big>special</p>
<p #c .note .big>big</p>
<p #d style="color: purple">inline</p>
<p #e .important style="color: purple">important</p>
<button #btn .res .twice btnid=12 style="-btnid: 7">b</button>
<div .inherits><span #child>c</span><span #shown style="visibility: visible">v</span></div>
</body></html>)";

// Both media blocks set the same property on the same element to different numbers, so reading
// -page tells which medium is in force.
constexpr std::string_view kExtraSheet = R"(
/* linked sheet with an import and a media block */
@import url(res:imported.css);
@media screen { #a { -page: 1001 } }
@media contrast-screen { #a { -page: 1002 } }
)";

class Cascade : public ::testing::Test {
 protected:
  // The linked and imported sheets are registered before the load that asks for them. They are
  // stored without the res: prefix that the page uses.
  void SetUp() override {
    page_.add_resources({{"extra.css", std::string(kExtraSheet)}, {"imported.css", "#b { -linkid: 60 }"}});
    ASSERT_TRUE(page_.load(kPage));
  }
  // The golden file depends on this list of properties: adding or removing one changes the dump
  // even when no style changed.
  std::string dump() {
    return testing::dump_style(
        page_.find("body"), {"behavior", "color", "context-menu", "display", "visibility", "-btnid", "-key",
                             "-linkid", "-page", "-value"});
  }
  testing::TestPage page_;
};

TEST_F(Cascade, ComputedStyleOfThePage) { testing::expect_golden("cascade_page.txt", dump()); }

TEST_F(Cascade, StateRulesFollowStates) {
  dom::Element a = page_.find("#a");
  EXPECT_EQ(page_.style(a, "-value"), "");
  // The first argument holds the states to set and the second the states to clear, so the later
  // call with 0 only clears.
  a.set_state(dom::kStateChecked);
  EXPECT_EQ(page_.style(a, "-value"), "on");
  a.set_state(0, dom::kStateChecked);
  EXPECT_EQ(page_.style(a, "-value"), "");
  a.set_attribute("collapsed", "");
  EXPECT_EQ(page_.style(a, "visibility"), "collapse");
  EXPECT_FALSE(is_visible(a));
  a.remove_attribute("collapsed");
  EXPECT_TRUE(is_visible(a));
  // The child is hidden by a value inherited from its div. Its neighbour sets visible for itself
  // and shows although the parent is hidden.
  EXPECT_FALSE(is_visible(page_.find("#child")));
  EXPECT_TRUE(is_visible(page_.find("#shown")));
}

TEST_F(Cascade, RunTimeStyleOutranksEverything) {
  dom::Element special = page_.find("#special");
  special.set_style_attribute("color", "gray");
  special.set_style_attribute("visibility", "collapse");
  EXPECT_EQ(page_.style(special, "color"), "gray");
  EXPECT_EQ(page_.style(special, "visibility"), "collapse");
  // Clearing the run-time colour brings back the value from the sheets: red from the id rule, not
  // green from the two classes.
  special.clear_style_attribute("color");
  EXPECT_EQ(page_.style(special, "color"), "red");
}

TEST_F(Cascade, MediaTypeSwitch) {
  page_.set_media_type("contrast-screen");
  // The contrast rule has the same specificity as the blue one and comes later, so it wins while
  // its medium is on. The id rule outranks both, and #special stays red.
  EXPECT_EQ(page_.style(page_.find("#b"), "color"), "white");
  EXPECT_EQ(page_.style(page_.find("#a"), "-page"), "1002");
  EXPECT_EQ(page_.style(page_.find("#special"), "color"), "red");
  page_.set_media_type("screen");
  EXPECT_EQ(page_.style(page_.find("#b"), "color"), "blue");
  EXPECT_EQ(page_.style(page_.find("#a"), "-page"), "1001");
}

TEST_F(Cascade, RestylesOnlyWhatChanged) {
  const StyleEngine* engine = page_.view().style_engine();
  std::size_t before = engine->restyle_count();
  page_.find("#c").set_attribute("class", "note");
  // The style is read before the counts are compared, because restyling waits until a style is
  // asked for. This paragraph has no children, so one restyle is enough.
  EXPECT_EQ(page_.style(page_.find("#c"), "color"), "blue");
  EXPECT_EQ(engine->restyle_count() - before, 1u);
  before = engine->restyle_count();
  // Emptying the class takes the hidden visibility away from the div. Its spans could inherit from
  // it, so they are computed again too.
  page_.find("div.inherits").set_attribute("class", "");
  EXPECT_EQ(style_of(page_.find("#child"))->visibility(), "visible");
  EXPECT_EQ(engine->restyle_count() - before, 3u) << "the div and its two spans";
  before = engine->restyle_count();
  EXPECT_EQ(style_of(page_.find("#child"))->visibility(), "visible");
  EXPECT_EQ(engine->restyle_count(), before) << "nothing dirty, nothing recomputed";
}

TEST(StyleSheetParser, SkipsWhatItCannotRead) {
  // The unknown pseudo-class costs its whole rule and the unknown at-rule is skipped. The selector
  // list then yields two rules, and the unclosed block at the end still yields one, which makes
  // three.
  auto sheet = parse_stylesheet(R"(
    p:nonsense { color: red }
    @font-face { src: x }
    a, b > c { color : blue ; x-y:1 2   3 ;; -name: v !important }
    broken { color: red
  )");
  ASSERT_EQ(sheet.rules.size(), 3u);
  const auto& declarations = *sheet.rules[0].declarations;
  // The empty declaration between the two semicolons is not counted. Runs of spaces inside a value
  // shrink to one, and !important becomes a flag and leaves the value.
  ASSERT_EQ(declarations.size(), 3u);
  EXPECT_EQ(declarations[0].value, "blue");
  EXPECT_EQ(declarations[1].value, "1 2 3");
  EXPECT_TRUE(declarations[2].important);
  EXPECT_EQ(declarations[2].value, "v");
  // The second rule is b > c, split off from the list, with one compound on each side of the
  // combinator.
  EXPECT_EQ(sheet.rules[1].selector.compounds.size(), 2u);
}

}  // namespace
}  // namespace engine::css
