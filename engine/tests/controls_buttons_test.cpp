// Buttons, check boxes, radios, image buttons and links: what user and code
// actions raise and what the controls read back afterwards.
#include <functional>

#include "controls_fixture.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"

namespace engine::testing {
namespace {

// r1, r2 and r3 form one group in the form, with r3 a button acting as a radio. The last radio has
// the same name but stands outside the form, so it keeps its own check throughout.
constexpr std::string_view kButtons = R"(<html><head><style>
#made { behavior: hyperlink }
</style></head><body>
<button #ok>OK</button><button #off disabled>Off</button><p #away>away</p>
<input type=checkbox #check><input type=checkbox #ticked checked>
<form><input type=radio name=mode value=1 #r1 checked><input type=radio name=mode value=2 #r2>
<button type=radio name=mode #r3>3</button></form>
<input type=radio name=mode #lone checked>
<input type=image #image><div #row><a href="#" #link>go</a><span #made>more</span></div>
</body></html>)";

class Buttons : public ControlsTest {
 protected:
  // Every test starts from a freshly loaded page, so changes do not carry over from one test to
  // another.
  void SetUp() override { load(kButtons); }
  bool checked(std::string_view id) { return at(id).has_state(dom::kStateChecked); }
  // One character per radio in the order listed: "x--x" means that r1 and the one outside the form
  // are checked.
  std::string radios() {
    std::string out;
    for (auto id : {"r1", "r2", "r3", "lone"}) out += checked(id) ? "x" : "-";
    return out;
  }
};

// The rows run in order on one page and build on each other: a row's radio pattern includes what
// earlier rows changed, so moving or removing one can break those after it.
TEST_F(Buttons, UserAndCodeActions) {
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string events;
    // The default is the pattern at page load; rows after the first radio click have to spell out
    // their own.
    std::string radios = "x--x";
  };
  std::vector<Case> cases{
      {"click", [&] { page_.click(at("ok")); }, "press#ok, click#ok"},
      {"disabled ignores clicks", [&] { page_.click(at("off")); }, ""},
      {"release elsewhere",
       [&] {
         page_.mouse(events::kMouseDown, at("ok"), events::kMainButton);
         // The button goes up over another element, so the press is logged but no click follows.
         page_.mouse(events::kMouseUp, at("away"), events::kMainButton);
       },
       "press#ok"},
      {"space on the focused button", [&] { page_.key(at("ok"), events::kVkSpace); }, "click#ok"},
      {"enter on the focused button", [&] { page_.key(at("ok"), events::kVkEnter); }, "click#ok"},
      {"enter on a disabled button", [&] { page_.key(at("off"), events::kVkEnter); }, ""},
      {"enter leaves a check box to its form", [&] { page_.key(at("check"), events::kVkEnter); }, ""},
      {"click by code",
       [&] {
         // A click made by code skips the press that a mouse click raises first.
         events::MethodCall c{controls::kMethodClick, {}, nullptr, {}};
         view().call_method(at("ok"), c);
       },
       "click#ok"},
      {"image button", [&] { page_.click(at("image")); }, "press#image, click#image"},
      {"check", [&] { page_.click(at("check")); }, "press#check, state#check, click#check"},
      {"check set by code", [&] { controls::set_value(at("ticked"), false); }, ""},
      {"radio", [&] { page_.click(at("r2")); }, "press#r2, state#r2, click#r2", "-x-x"},
      {"radio already checked", [&] { page_.click(at("r2")); }, "press#r2, click#r2", "-x-x"},
      {"radio button element", [&] { page_.click(at("r3")); }, "press#r3, state#r3, click#r3", "--xx"},
      {"radio checked by code",
       [&] {
         // Checking by code raises no event, yet it still unchecks r3, which the row before had
         // checked.
         at("r1").set_state(dom::kStateChecked);
         page_.pump();
       },
       "", "x--x"},
      {"radio value by code",
       [&] {
         // Setting the value works like setting the state: the check moves from r1 to r2 without
         // an event.
         controls::set_value(at("r2"), true);
         page_.pump();
       },
       "", "-x-x"},
      {"link", [&] { page_.click(at("link")); }, "link#link", "-x-x"},
      {"element made a link by style", [&] { page_.click(at("made")); }, "link#made", "-x-x"},
  };
  for (const auto& c : cases) {
    c.act();
    // The log is taken after every action, so a row is compared with its own events alone.
    EXPECT_EQ(log_.take(), c.events) << c.what;
    EXPECT_EQ(radios(), c.radios) << c.what;
  }
  // These look at the end state of the whole table: the check box was clicked once, and Enter on
  // it had changed nothing.
  EXPECT_TRUE(checked("check"));
  EXPECT_EQ(controls::get_value(at("check")), events::Value(true));
  EXPECT_EQ(controls::get_value(at("ticked")), events::Value(false));
  EXPECT_TRUE(at("link").has_state(dom::kStateLink | dom::kStateVisited));
}

// Follows the link in both directions: a state change shows up in the attribute, and removing the
// attribute clears the state. Clicks in between show that the state really decides whether events
// are raised.
TEST_F(Buttons, DisabledAttributeAndStateFollowEachOther) {
  EXPECT_TRUE(at("off").has_state(dom::kStateDisabled));
  at("ok").set_state(dom::kStateDisabled);
  // The attribute is looked at after the loop has run, as with the other changes made by code
  // below.
  page_.pump();
  EXPECT_TRUE(at("ok").has_attribute("disabled"));
  page_.click(at("ok"));
  EXPECT_EQ(log_.take(), "");
  at("ok").remove_attribute("disabled");
  page_.pump();
  EXPECT_FALSE(at("ok").has_state(dom::kStateDisabled));
  // The second argument names the bits to clear.
  at("off").set_state(0, dom::kStateDisabled);
  page_.pump();
  EXPECT_FALSE(at("off").has_attribute("disabled"));
  page_.click(at("off"));
  EXPECT_EQ(log_.take(), "press#off, click#off");
  // Inserted markup starts in step too.
  at("row").append_html("<button #late disabled>late</button>");
  // No pump comes before this check, so the state must be there as soon as the markup is inserted.
  EXPECT_TRUE(at("late").has_state(dom::kStateDisabled));
}

// The link takes the press, so a row behavior that acts on a bare main-button
// press does not open the row as well.
TEST_F(Buttons, LinkTakesThePressFromTheRowBelow) {
  struct RowHandler : events::EventHandler {
    RowHandler() : EventHandler(events::kMouseGroup) {}
    bool on_mouse(const dom::Element&, events::MouseEvent& e) override {
      // Compares the whole code, so a press that carries extra flags is not counted.
      if (e.code() == events::kMouseDown) ++bare_presses;
      // False leaves the event unhandled, so counting does not get in the way of other handlers.
      return false;
    }
    int bare_presses = 0;
  } row;
  // The view is given the address of a local object, which is why it must be detached before the
  // test ends.
  view().attach_handler(at("row"), &row, events::kMouseGroup);
  page_.click(at("link"));
  EXPECT_EQ(row.bare_presses, 0);
  // Pressing the row itself shows that the handler does count, so the zero above comes from the
  // link and not from a handler that hears nothing.
  page_.click(at("row"));
  EXPECT_EQ(row.bare_presses, 1);
  // The checks above are EXPECTs, which carry on after a failure, so this line is still reached.
  view().detach_handler(at("row"), &row);
}

}  // namespace
}  // namespace engine::testing
