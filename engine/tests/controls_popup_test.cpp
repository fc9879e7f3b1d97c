// Popups and context menus: placement, owner state, item events, hiding by
// Esc, by code and by a click outside, and owners deleted while shown.
#include "controls_fixture.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/page/popup_placement.h"

namespace engine::testing {
namespace {

using page::Rect;

// Popup size and screen stay fixed while anchor and placement vary. The anchor is the rectangle
// the popup is placed against, and the expected rectangle always keeps the full 200 by 100 size:
// placement moves a popup but never shrinks it.
TEST(PopupPlacement, BelowFlippedAboveWhenNoRoom) {
  const Rect screen{0, 0, 800, 600};
  const Rect size{0, 0, 200, 100};
  struct Case {
    const char* what;
    Rect anchor;
    int placement;
    Rect expected;
  };
  // Below an anchor at y 520 the popup would end at 520+20+100=640, past 600, so it goes above at
  // 520-100=420. Right alignment gives x=300+120-200=220. At x 700 the right edge would be 900, so
  // x is pulled back to 800-200=600. With the anchor spanning 0 to 550 neither side fits, and the
  // popup stays at 550 although it then runs 50 past the bottom.
  const Case cases[] = {
      {"below", {10, 50, 120, 20}, page::kBelow, {10, 70, 200, 100}},
      {"no room below: above", {10, 520, 120, 20}, page::kBelow, {10, 420, 200, 100}},
      {"above", {10, 300, 120, 20}, page::kAbove, {10, 200, 200, 100}},
      {"no room above: below", {10, 40, 120, 20}, page::kAbove, {10, 60, 200, 100}},
      {"right-aligned", {300, 50, 120, 20}, page::kBelowRight, {220, 70, 200, 100}},
      {"kept on the screen", {700, 50, 120, 20}, page::kBelow, {600, 70, 200, 100}},
      {"no room either way stays below", {10, 0, 20, 550}, page::kBelow, {10, 550, 200, 100}},
      {"to the right", {100, 100, 50, 20}, page::kRightOf, {150, 100, 200, 100}},
      {"no room right: left", {700, 100, 50, 20}, page::kRightOf, {500, 100, 200, 100}},
      {"unknown placement is below", {10, 50, 120, 20}, 5, {10, 70, 200, 100}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(page::place_popup(c.anchor, size, screen, c.placement), c.expected) << c.what;
}

// Two sources of context menus: the row loads its menu from a resource, the cell names one that
// already stands in the page. The picker sits inside its owner's div next to the search field, so
// a press on that field counts as a press on the owner.
constexpr std::string_view kMenus = R"(<html><head><style>
#row { context-menu: url(res:cm_row.htm) }
#cell { context-menu: selector(#local-menu) }
</style></head><body>
<div #list><div #row><span #name>n</span><p #cell>c</p></div><button #other>o</button></div>
<div #anchor><input #search><popup #picker><p #inside>i</p></popup></div>
<menu .context #local-menu><li #keep -id=3>keep</li></menu>
</body></html>)";

class Popups : public ControlsTest {
 protected:
  // The handler is attached last because the list it listens on exists only once the page is
  // loaded.
  void SetUp() override {
    page_.add_resources(
        {{"cm_row.htm",
          R"(<menu .context #row-menu><li #open id=7>open</li><li #gone disabled>x</li></menu>)"}});
    load(kMenus);
    view().attach_handler(at("list"), &owner_log_, events::kBehaviorGroup);
  }
  // The log is a member of this fixture and is destroyed before the base that holds the page, so
  // it has to leave the list first.
  void TearDown() override { view().detach_handler(at("list"), &owner_log_); }

  // What the list hears of a menu item, and whether its row owned the menu meanwhile.
  struct OwnerLog : events::EventHandler {
    OwnerLog() : EventHandler(events::kBehaviorGroup) {}
    // Sinking events are passed over, so a click is written down once, on its way up. The owner is
    // looked up while the event is being delivered, which shows that the row still carries its
    // state at that moment and loses it afterwards.
    bool on_event(const dom::Element&, events::BehaviorEvent& e) override {
      if (e.sinking() || e.cmd != events::kMenuItemClick) return false;
      dom::Element owner = css::select_first(e.target.root(), ":owns-popup");
      // Entries are joined without a separator, so a second click would lengthen the text and fail
      // the exact comparison in the tests.
      heard += e.target.attribute("id") + " from " + e.source.attribute("id") + " owner " +
               (owner ? owner.attribute("id") : "none");
      return true;
    }
    std::string heard;
  } owner_log_;
};

TEST_F(Popups, ContextMenuLifeCycle) {
  // The click lands on the span inside the row, yet the row, whose style names the menu, becomes
  // the owner.
  page_.context_click(at("name"));
  dom::Element menu = at("row-menu");
  ASSERT_TRUE(menu) << "the menu comes from the resource";
  EXPECT_TRUE(view().is_popup_shown(menu));
  EXPECT_TRUE(menu.has_state(dom::kStatePopup));
  EXPECT_TRUE(at("row").has_state(dom::kStateOwnsPopup));
  EXPECT_EQ(view().popup_owner(menu), at("row"));
  // The request for a menu is raised on the row first, then the popup event on the menu itself.
  EXPECT_EQ(log_.take(), "menu?#row<row-menu, popup#row-menu<row");
  page_.click(at("gone"));
  EXPECT_TRUE(view().is_popup_shown(menu)) << "a disabled item does nothing";
  page_.click(at("open"));
  EXPECT_EQ(owner_log_.heard, "open from row owner row");
  EXPECT_FALSE(at("row").has_state(dom::kStateOwnsPopup));
  // The handle is still held here, so it is validity that tells the menu was destroyed and not
  // just hidden.
  EXPECT_FALSE(menu.is_valid()) << "a menu made for one showing goes with it";
  EXPECT_EQ(log_.take(), "item#open<row");
}

TEST_F(Popups, MenuFromThePageIsKept) {
  page_.context_click(at("cell"));
  EXPECT_TRUE(view().is_popup_shown(at("local-menu")));
  EXPECT_TRUE(at("cell").has_state(dom::kStateOwnsPopup));
  EXPECT_TRUE(css::is_visible(at("local-menu")));
  // Esc hides the menu and clears the owner's state, but the element stays in the page, ready for
  // another showing.
  page_.press_key(events::kVkEscape);
  EXPECT_FALSE(view().is_popup_shown(at("local-menu")));
  EXPECT_FALSE(at("cell").has_state(dom::kStateOwnsPopup));
  EXPECT_TRUE(at("local-menu").is_valid());
  EXPECT_FALSE(css::is_visible(at("local-menu")));
  EXPECT_EQ(owner_log_.heard, "");
}

// A press outside hides the popup and acts on nothing that takes no focus;
// a field or button pressed still gets the press and the focus, so the
// keys typed next land in it.
TEST_F(Popups, ClickOutsideHidesAndReachesOnlyFocusableTargets) {
  // Focus is put on the field first, so that the later check can tell whether a dismissing press
  // moved it.
  page_.focus(at("search"));
  view().show_popup(at("picker"), at("anchor"), page::kBelow);
  page_.click(at("search"));
  EXPECT_TRUE(view().is_popup_shown(at("picker"))) << "a press on the owner keeps it";
  page_.click(at("inside"));
  EXPECT_TRUE(view().is_popup_shown(at("picker")));
  // Drops what the earlier clicks logged, leaving the dismissal alone for the next comparison.
  log_.take();
  // A paragraph takes no focus: the log holds the dismissal but no press or click for the cell.
  page_.click(at("cell"));
  EXPECT_FALSE(view().is_popup_shown(at("picker")));
  EXPECT_FALSE(at("anchor").has_state(dom::kStateOwnsPopup));
  EXPECT_EQ(log_.take(), "dismissed#picker<anchor");
  EXPECT_EQ(view().focus(), at("search"));
  view().show_popup(at("picker"), at("anchor"), page::kBelow);
  log_.take();
  page_.click(at("other"));
  EXPECT_FALSE(view().is_popup_shown(at("picker")));
  // The popup goes first, and the button then gets the same press and click, in that order.
  EXPECT_EQ(log_.take(), "dismissed#picker<anchor, press#other, click#other");
  EXPECT_EQ(view().focus(), at("other"));
  // A context menu goes on a press on its owner too.
  page_.context_click(at("name"));
  page_.click(at("name"));
  EXPECT_FALSE(at("row-menu").is_valid());
  EXPECT_EQ(owner_log_.heard, "");
}

TEST_F(Popups, OwnerOrPopupDeletedWhileShown) {
  page_.context_click(at("name"));
  dom::Element menu = at("row-menu");
  // Deleting the owner ends the showing. The events are pumped before the checks on the menu, and
  // Esc afterwards finds nothing to hide.
  at("row").remove();
  page_.pump();
  EXPECT_FALSE(view().is_popup_shown(menu));
  EXPECT_FALSE(menu.is_valid()) << "the loaded menu goes with its owner";
  page_.press_key(events::kVkEscape);
  view().show_popup(at("picker"), at("anchor"));
  // This time the popup itself is removed, and the owner's state is expected to be gone at once,
  // without pumping.
  at("picker").remove();
  EXPECT_FALSE(at("anchor").has_state(dom::kStateOwnsPopup));
  page_.click(at("other"));
  // The log is taken once for the whole test, so it also proves that neither deletion raised a
  // dismissal and that the click on the button was not spent on hiding a popup.
  EXPECT_EQ(log_.take(),
            "menu?#row<row-menu, popup#row-menu<row, popup#picker<anchor, press#other, click#other");
  // Showing for an owner out of the page or a popup that is gone does nothing.
  view().show_popup(dom::Element(), at("anchor"));
  EXPECT_FALSE(at("anchor").has_state(dom::kStateOwnsPopup));
}

}  // namespace
}  // namespace engine::testing
