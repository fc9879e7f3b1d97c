// "form-ex" and "field-select" on a small form of their own.
#include <gtest/gtest.h>

#include "engine/controls/controls.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "testing/gui_bench.h"

namespace TeGui {
namespace {

namespace ev = engine::events;
using engine::dom::Element;

// Attached to the body, it records the id of each clicked button on the event's way up, so one
// click is noted once.
class clicks : public ev::EventHandler {
 public:
  clicks() : EventHandler(ev::kBehaviorGroup) {}
  bool on_event(const Element&, ev::BehaviorEvent& event) override {
    if (!event.sinking() && event.cmd == ev::kButtonClick) sources.push_back(event.source.attribute("id"));
    return false;
  }
  std::vector<std::string> sources;
};

// Only #a and #b are required; the options cover a missing ctype, 0 and 1, with values that differ
// from the ctype.
constexpr char kPage[] = R"(<html><head><style>
  form { behavior: form-ex; } .field-select { behavior: + field-select; }
</style></head><body>
<form #f>
  <input type=text #a required><input type=text #b required><input type=text #c>
  <select .field-select #s><option value=0>手机</option><option value=1 ctype=0>家庭手机</option>
    <option value=2 ctype=1>办公手机</option></select>
  <button #ok default>OK</button>
</form></body></html>)";

class FormBehaviors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench.page().load(kPage));
    bench.page().view().attach_handler(bench.find("body"), &seen, ev::kBehaviorGroup);
  }
  // Sets the value, sends the change event a user's typing would cause, then pumps so that the
  // form's check has run before the caller looks at the button.
  void type(std::string_view selector, std::string_view text) {
    Element input = bench.find(selector);
    engine::controls::set_value(input, std::string(text));
    bench.page().view().send_event(input, ev::kEditValueChanged, 0, input);
    bench.pump();
  }
  // The handler is declared after the bench and so destroyed before it; it must be detached while
  // both still exist.
  void TearDown() override { bench.page().view().detach_handler(bench.find("body"), &seen); }
  bool ok_enabled() { return !bench.find("#ok").has_state(engine::dom::kStateDisabled); }

  testing::GuiBench bench;
  clicks seen;
};

TEST_F(FormBehaviors, TheDefaultButtonIsEnabledOnlyWhenEveryRequiredFieldIsFilled) {
  EXPECT_TRUE(ok_enabled()) << "nothing is checked at attach";
  // #c is not required, yet its change makes the form check all its fields, and the empty #a and
  // #b disable the button.
  type("#c", "x");
  EXPECT_FALSE(ok_enabled());
  bench.page().key(bench.find("#c"), ev::kVkEnter);
  EXPECT_TRUE(seen.sources.empty()) << "Enter does not click a disabled default button";
  type("#a", "1");
  EXPECT_FALSE(ok_enabled());
  type("#b", "2");
  EXPECT_TRUE(ok_enabled());
  // The same key in the same field as before now clicks, so the button's state alone made the
  // difference.
  bench.page().key(bench.find("#c"), ev::kVkEnter);
  EXPECT_EQ(seen.sources, (std::vector<std::string>{"ok"}));
  // Emptying one required field is enough to disable the button again.
  type("#a", "");
  EXPECT_FALSE(ok_enabled());
}

TEST_F(FormBehaviors, FieldSelectCopiesTheKindOfTheChosenOption) {
  Element select = bench.find("#s");
  auto choose = [&](std::int64_t value) {
    engine::controls::set_value(select, value);
    bench.page().view().send_event(select, ev::kSelectSelectionChanged, 0, select);
    bench.pump();
  };
  // Option 2 has ctype 1: the kind is copied to the select while its value stays 2.
  choose(2);
  EXPECT_EQ(select.attribute("ctype"), "1");
  EXPECT_EQ(engine::controls::get_value(select), ev::Value(std::int64_t{2}));
  choose(1);
  EXPECT_EQ(select.attribute("ctype"), "0");
  // Chosen last, when the select still carries "0" from option 1: an option without ctype must
  // remove the attribute, not leave the old kind behind.
  choose(0);
  EXPECT_FALSE(select.has_attribute("ctype"));
}

}  // namespace
}  // namespace TeGui
