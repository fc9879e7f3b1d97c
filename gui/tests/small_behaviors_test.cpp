// The four small behaviors bound by name from page markup.
#include "common/small_behaviors.h"

#include <gtest/gtest.h>

#include "app/behavior_registration.h"
#include "engine/events/event_types.h"
#include "engine/testing/test_page.h"

namespace TeGui {
namespace {

using engine::testing::TestPage;

// Loads small pages whose styles name a behavior, drives them with clicks or sent events, and
// checks the attributes and styles that result. The colour test instead attaches its objects to
// elements by hand. Each test gets a fresh registry, behavior set and page.
class SmallBehaviors : public ::testing::Test {
 protected:
  // A failed ASSERT here returns from this helper only, so the calling test carries on.
  void load(std::string_view html) {
    ASSERT_TRUE(page.load(html));
    page.pump();
  }
  engine::events::BehaviorRegistry registry;
  // Member order matters: the names are registered before the page is built, and the page is
  // destroyed before the behaviors and the registry.
  std::unique_ptr<behavior_set> behaviors = register_behaviors(registry);
  TestPage page{registry};
};

TEST_F(SmallBehaviors, CheckListTogglesTheOptionAroundThePress) {
  load(R"(<style>#list { behavior: check-list; }</style>
          <div #list>
            <div #a role="option"><span #inner>one</span></div>
            <div #b role="option" check="on">two</div>
            <div #c role="option" check="odd">three</div>
            <p #outside>not an option</p>
          </div>)");
  // The press lands on the nested span, yet the enclosing option takes the check.
  page.click(page.find("#inner"));
  EXPECT_EQ(page.find("#a").attribute("check"), "on");  // missing becomes on
  page.click(page.find("#a"));
  EXPECT_EQ(page.find("#a").attribute("check"), "off");
  page.click(page.find("#b"));
  EXPECT_EQ(page.find("#b").attribute("check"), "off");
  // Only "on" turns to "off"; an unknown value such as "odd" counts as unchecked and becomes "on".
  page.click(page.find("#c"));
  EXPECT_EQ(page.find("#c").attribute("check"), "on");
  page.click(page.find("#outside"));
  EXPECT_FALSE(page.find("#outside").has_attribute("check"));
}

// A check list inside an option of an outer list: a press on the list's own
// text is no option of it, and the outer option stays as it was.
TEST_F(SmallBehaviors, CheckListLooksForOptionsOnlyInsideItself) {
  load(R"(<style>#inner-list { behavior: check-list; }</style>
          <div #outer role="option" check="off">
            <div #inner-list><p #caption>caption</p><div #opt role="option">one</div></div>
          </div>)");
  page.click(page.find("#caption"));
  EXPECT_EQ(page.find("#outer").attribute("check"), "off");
  page.click(page.find("#opt"));
  EXPECT_EQ(page.find("#opt").attribute("check"), "on");
  // The outer option also encloses the pressed one, but only the option inside the list toggles.
  EXPECT_EQ(page.find("#outer").attribute("check"), "off");
}

TEST_F(SmallBehaviors, CollapsibleFollowsTheReasonBothWays) {
  load(R"(<style>.collapsible { behavior: collapsible; }</style>
          <div #box .collapsible>text</div>)");
  auto box = page.find("#box");
  page.view().send_event(box, kCollapseEvent, 1);
  EXPECT_EQ(page.style(box, "visibility"), "collapse");
  page.view().send_event(box, kCollapseEvent, 0);
  EXPECT_EQ(page.style(box, "visibility"), "visible");
  // Collapses the box again so that reason 2 has something to undo; like 0, it makes the box
  // visible.
  page.view().send_event(box, kCollapseEvent, 1);
  page.view().send_event(box, kCollapseEvent, 2);
  EXPECT_EQ(page.style(box, "visibility"), "visible");
}

TEST_F(SmallBehaviors, AccessTextReadsAttributeThenStyleElseBlack) {
  load(R"(<style>#b { -at-fore-color: rgb(100%, 0, 0); -at-back-color: #0f0; }</style>
          <p #a at-fore-color="#f00">a</p><p #b>b</p><p #c>c</p>)");
  access_text a, b, c;
  a.attached(page.find("#a"));
  b.attached(page.find("#b"));
  c.attached(page.find("#c"));
  // A short hex digit fills only the high four bits, so f gives 15 * 16 = 240, while 100% gives
  // 255. The fourth field is 0 for a given colour and 255 for the black fallback.
  EXPECT_EQ(a.front(), (color_record{240, 0, 0, 0}));
  // Each colour falls back on its own: this element sets only the front one.
  EXPECT_EQ(a.shadow(), (color_record{0, 0, 0, 255}));
  EXPECT_EQ(b.front(), (color_record{255, 0, 0, 0}));
  EXPECT_EQ(b.shadow(), (color_record{0, 240, 0, 0}));
  EXPECT_EQ(c.front(), (color_record{0, 0, 0, 255}));
}

}  // namespace
}  // namespace TeGui
