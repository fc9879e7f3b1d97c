// Selects (drop-down, editable, list), progress bars, the scroll bar widget,
// tabs and the splitter: user and code actions against events and values.
#include "controls_fixture.h"
#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"

namespace engine::testing {
namespace {

// The first select mixes number-like values with the text x, to show both kinds of result. The
// options of the editable select have no value attribute and are chosen by their text. The results
// list is a plain div that becomes a select through its behavior.
constexpr std::string_view kSelects = R"(<html><head><style>
#strip-host { flow: horizontal }
</style></head><body>
<select #kind><option value=-1 #k1>Mobile</option><option value=0 #k2>Home</option><option value=x #k3>Work</option></select>
<select #account editable><caption #account-caption></caption><popup #recent><option #a1>alice</option><option #a2>bob</option></popup></select>
<div #results style="behavior: select"><p role=option #o1 result-id=1>one</p><p role=option #o2 result-id=2>two</p></div>
<input type=progress #battery maxvalue=100 value=30>
<div #list><widget type=vscrollbar #bar><button .prev #up></button><div .slider #slider></div><button .next #down></button><div .page-next #below></div></widget></div>
</body></html>)";

class Selects : public ControlsTest {
 protected:
  void SetUp() override { load(kSelects); }
};

TEST_F(Selects, DropDownShapeValuesAndEvents) {
  dom::Element kind = at("kind");
  // The markup holds nothing but options, so the caption and popup found here were built by the
  // select. In these searches :root stands for the select itself, not for the page.
  dom::Element caption = css::select_first(kind, ":root > caption");
  ASSERT_TRUE(caption);
  EXPECT_TRUE(css::select_first(kind, ":root > popup > option"));
  EXPECT_EQ(caption.text(), "Mobile");
  // A value attribute that reads as an integer comes back as a number, so -1 is compared as an
  // integer; further down the value x stays a string.
  EXPECT_EQ(controls::get_value(kind), events::Value(std::int64_t{-1}));
  // Open, choose, closed again; the choice raises one event.
  dom::Element popup = css::select_first(kind, ":root > popup");
  page_.click(kind);
  EXPECT_TRUE(view().is_popup_shown(popup));
  EXPECT_TRUE(kind.has_state(dom::kStateOwnsPopup));
  EXPECT_TRUE(popup.has_state(dom::kStatePopup));
  page_.click(at("k3"));
  EXPECT_FALSE(view().is_popup_shown(popup));
  EXPECT_FALSE(kind.has_state(dom::kStateOwnsPopup));
  // The choice is raised while the popup is still up, between its showing and its dismissal. The
  // built popup has no id, hence nothing between # and <.
  EXPECT_EQ(log_.take(), "popup#<kind, selected#kind, dismissed#<kind");
  EXPECT_EQ(caption.text(), "Work");
  EXPECT_EQ(controls::get_value(kind), events::Value(std::string("x")));
  // A change by code raises nothing; keys move the choice and raise.
  controls::set_value(kind, std::int64_t{0});
  EXPECT_EQ(log_.take(), "");
  EXPECT_EQ(caption.text(), "Home");
  EXPECT_TRUE(at("k2").has_state(dom::kStateChecked));
  // Up moves from Home to Mobile without opening the popup and raises one event. A second Up has
  // nowhere to go, and an unchanged choice raises nothing.
  page_.key(kind, events::kVkUp);
  EXPECT_EQ(log_.take(), "selected#kind");
  EXPECT_EQ(caption.text(), "Mobile");
  page_.key(kind, events::kVkUp);
  EXPECT_EQ(log_.take(), "") << "already the first";
}

TEST_F(Selects, EditableDropDownEditsItsCaption) {
  dom::Element account = at("account");
  // Setting the value by code matches bob against the option's text, checks that option and stays
  // silent.
  controls::set_value(account, std::string("bob"));
  EXPECT_EQ(controls::value_text(account), "bob");
  EXPECT_TRUE(at("a2").has_state(dom::kStateChecked));
  EXPECT_EQ(log_.take(), "");
  // The typed letters go after bob. Each one raises a change from the caption, which is the part
  // being edited, so two letters make two events.
  page_.type(account, "by");
  EXPECT_EQ(controls::value_text(account), "bobby");
  EXPECT_EQ(log_.take(), "changed#account-caption, changed#account-caption");
  page_.click(account);
  page_.click(at("a1"));
  EXPECT_EQ(controls::value_text(account), "alice");
  // Choosing alice replaces the typed bobby, and that replacement raises a selection on the
  // select, not a change on its caption.
  EXPECT_EQ(log_.take(), "popup#recent<account, selected#account, dismissed#recent<account");
}

// The same select behavior without caption or popup: the options stay in view and a click chooses
// directly. Checking one option unchecks the other.
TEST_F(Selects, ListSelect) {
  page_.click(at("o2"));
  EXPECT_EQ(log_.take(), "selected#results");
  EXPECT_EQ(css::select_first(at("results"), "[role=option]:checked"), at("o2"));
  page_.click(at("o2"));
  EXPECT_EQ(log_.take(), "") << "choosing the chosen one changes nothing";
  controls::set_value(at("results"), std::string("one"));
  EXPECT_EQ(log_.take(), "");
  EXPECT_TRUE(at("o1").has_state(dom::kStateChecked));
  EXPECT_FALSE(at("o2").has_state(dom::kStateChecked));
}

TEST_F(Selects, ProgressValue) {
  dom::Element battery = at("battery");
  EXPECT_EQ(controls::get_value(battery), events::Value(std::int64_t{30}));
  // Values are held between 0 and maxvalue: 250 becomes 100, and the string -4 is read as a number
  // and then raised to 0.
  controls::set_value(battery, std::int64_t{250});
  EXPECT_EQ(controls::get_value(battery), events::Value(std::int64_t{100}));
  controls::set_value(battery, std::string("-4"));
  EXPECT_EQ(controls::get_value(battery), events::Value(std::int64_t{0}));
}

// The list above the scroll bar hears every user action as a scroll event.
TEST_F(Selects, ScrollBarRangeAndUserActions) {
  struct ListHandler : events::EventHandler {
    ListHandler() : EventHandler(events::kScrollGroup) {}
    // Listens on the list above the bar and skips sinking events, so each action is written once,
    // as command:position.
    bool on_scroll(const dom::Element&, events::ScrollEvent& e) override {
      if (e.sinking()) return false;
      heard += std::to_string(e.cmd) + ":" + std::to_string(e.position) + " ";
      return true;
    }
    std::string heard;
  } list;
  view().attach_handler(at("list"), &list, events::kScrollGroup);
  dom::Element bar = at("bar");
  // Position 3, bounds 0 and 20, a page of 5, and 1 for a single step.
  controls::ScrollBarValues range{3, 0, 20, 5, 1};
  // Both calls pass their values by address: the first reads the range from the struct, the second
  // fills the other struct in before it returns.
  events::MethodCall set{controls::kMethodScrollBarSet, {}, &range, {}};
  ASSERT_TRUE(view().call_method(bar, set));
  controls::ScrollBarValues read;
  events::MethodCall get{controls::kMethodScrollBarGet, {}, &read, {}};
  ASSERT_TRUE(view().call_method(bar, get));
  EXPECT_EQ(read.value, 3);
  EXPECT_EQ(read.page, 5);
  // From 3, the buttons go to 4, 3 and 2, the area below the slider adds a page for 7, and one
  // wheel notch down adds a step for 8.
  page_.click(at("down"));
  page_.click(at("up"));
  page_.click(at("up"));
  page_.click(at("below"));
  page_.wheel(bar, -1);
  // The key presses below name no element, so the bar must hold the focus to get them. End stops
  // at 20-5=15, where the last page begins, and Home at 0.
  page_.focus(bar);
  page_.press_key(events::kVkEnd);
  page_.press_key(events::kVkHome);
  page_.mouse(events::kMouseDown, at("slider"), events::kMainButton, 0, 10);
  // The press is on the slider but the bar takes the capture, which is why moves over the list
  // still drag it.
  EXPECT_EQ(view().capture(), at("bar"));
  page_.mouse(events::kMouseMove, at("list"), 0, 0, 14);  // dragged 4 down, off the bar
  page_.mouse(events::kMouseUp, at("list"), events::kMainButton);
  EXPECT_FALSE(view().capture());
  // Eight actions, eight entries: setting the range by code added none. The wheel reports the same
  // command as the down button, and the drag starts from the 0 that Home left.
  EXPECT_EQ(list.heard, "2:4 3:3 3:2 4:7 2:8 1:15 0:0 6:4 ");
  // The handler is a local variable, so it has to be detached before the test returns.
  view().detach_handler(at("list"), &list);
}

// A tab names its panel through the panel attribute, which matches the panel's name, not its id.
// The selected attribute on the first tab picks the panel shown after loading.
constexpr std::string_view kPanes = R"(<html><head><style>
#host { flow: horizontal } #left { width: 100px }
</style></head><body>
<div #tabs style="behavior: tabs"><div #strip><span panel=panel-add #t1 selected>add</span><span panel=panel-update #t2>update</span></div>
<div name=panel-add #p1><input #inside name=first></div><div name=panel-update #p2>u</div></div>
<div #host><div #left>l</div><div #split style="behavior: splitter"></div><div #right>r</div></div>
</body></html>)";

class Panes : public ControlsTest {
 protected:
  void SetUp() override { load(kPanes); }
  // One digit per panel in order, so 10 means the first is visible and the second is not; 11 or 00
  // would break the one-at-a-time rule.
  std::string shown() {
    std::string out;
    for (auto id : {"p1", "p2"}) out += css::is_visible(at(id)) ? "1" : "0";
    return out;
  }
};

TEST_F(Panes, TabsShowOnePanelAtATime) {
  struct Visibility : events::EventHandler {
    Visibility() : EventHandler(events::kBehaviorGroup) {}
    // Returns false so that the event goes on to other handlers. The reason number is kept because
    // it tells hiding from showing.
    bool on_event(const dom::Element& self, events::BehaviorEvent& e) override {
      if (e.cmd == events::kVisualStatusChanged)
        heard += self.attribute("id") + std::to_string(e.reason) + " ";
      return false;
    }
    std::string heard;
  } broadcast;
  // Attached after loading, so the choice of the first tab is not in what is heard.
  view().attach_handler(at("inside"), &broadcast, events::kBehaviorGroup);
  EXPECT_EQ(shown(), "10");
  EXPECT_TRUE(at("t1").has_state(dom::kStateCurrent));
  page_.click(at("t2"));
  EXPECT_EQ(shown(), "01");
  EXPECT_TRUE(at("p2").has_attribute("selected"));
  EXPECT_FALSE(at("t1").has_attribute("selected"));
  // The focus is on the second tab while the event goes to the first, and the panel shown must
  // follow the event's target.
  page_.focus(at("t2"));
  view().send_event(at("t1"), controls::kActivateChild);
  page_.pump();
  EXPECT_EQ(shown(), "10");
  // The field inside the first panel hears 0 when its panel is hidden and 1 when it is back.
  EXPECT_EQ(broadcast.heard, "inside0 inside1 ");
  view().detach_handler(at("inside"), &broadcast);
}

TEST_F(Panes, SplitterDragResizesThePaneBefore) {
  // The drag is measured from the press: moving from 5 to 35 adds 30 to the left pane's 100px,
  // giving 130px. The splitter holds the capture, so the move counts although it is over the right
  // pane.
  page_.mouse(events::kMouseDown, at("split"), events::kMainButton, 5, 0);
  EXPECT_EQ(view().capture(), at("split"));
  page_.mouse(events::kMouseMove, at("right"), 0, 35, 0);
  EXPECT_EQ(page_.style(at("left"), "width"), "130px");
  page_.mouse(events::kMouseUp, at("right"), events::kMainButton, 35, 0);
  EXPECT_FALSE(view().capture());
  page_.mouse(events::kMouseMove, at("split"), 0, 90, 0);
  EXPECT_EQ(page_.style(at("left"), "width"), "130px") << "no drag without a press";
}

}  // namespace
}  // namespace engine::testing
