/*
 * Turns mouse, key and method-call input into clicks for push buttons, check boxes and radios. The
 * three input paths meet in one click step, which first lets the derived class change its state
 * and then raises the click event, so a page's click handler reads the new state. Values set by
 * code skip that step and raise no button event. Radios also clear the other checked radios of
 * their group before telling the page.
 */
#include "controls/buttons.h"

#include "controls/control_util.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/page/page_view.h"

namespace engine::controls {
namespace {

constexpr unsigned kButtonEvents = events::kMouseGroup | events::kKeyGroup | events::kMethodGroup;

bool is_radio(const dom::Element& element) { return element.attribute("type") == "radio"; }

}  // namespace

ButtonBehavior::ButtonBehavior(events::BehaviorRegistry& registry, const char* name)
    : Behavior(name, kButtonEvents, registry) {}

bool ButtonBehavior::on_mouse(const dom::Element& self, events::MouseEvent& event) {
  if (!is_within(event.target, self) || is_disabled(self)) return false;
  if (is_main_button(event, events::kMouseDown)) {
    raise(self, events::kButtonPress);
    return true;
  }
  if (!is_main_button(event, events::kMouseUp)) return false;
  page::PageView* view = page::page_of(self);
  // A release clicks only if the press began in this button too; dragging in from elsewhere does
  // nothing.
  if (!view || !is_within(view->pressed(), self)) return false;
  click(self);
  return true;
}

bool ButtonBehavior::on_key(const dom::Element& self, events::KeyEvent& event) {
  // Unlike the mouse test, which accepts children of the button, keys count only when the button
  // itself is the target.
  if (event.cmd != events::kKeyDown || event.sinking() || event.target != self) return false;
  bool presses =
      event.key_code == events::kVkSpace || (event.key_code == events::kVkEnter && answers_enter());
  if (!presses || event.alt_state != 0 || is_disabled(self)) return false;
  click(self);
  return true;
}

bool ButtonBehavior::on_method_call(const dom::Element& self, events::MethodCall& call) {
  if (call.method != kMethodClick) return false;
  // A disabled button still answers the call as handled; it just does not click.
  if (!is_disabled(self)) click(self);
  return true;
}

void ButtonBehavior::click(const dom::Element& self) {
  toggle(self);
  // The toggle may raise an event, and a page's handler may remove the element, so the handle is
  // tested again before use.
  if (self.is_valid()) raise(self, events::kButtonClick);
}

CheckBehavior::CheckBehavior(events::BehaviorRegistry& registry, const char* name)
    : ButtonBehavior(registry, name) {}

void CheckBehavior::attached(const dom::Element& self) {
  // The handle is copied because self is const; the copy refers to the same element.
  if (self.has_attribute("checked")) dom::Element(self).set_state(dom::kStateChecked);
}

bool CheckBehavior::on_method_call(const dom::Element& self, events::MethodCall& call) {
  if (call.method == kMethodGetValue) {
    call.value = self.has_state(dom::kStateChecked);
    return true;
  }
  if (call.method == kMethodSetValue) {
    const bool* on = std::get_if<bool>(&call.value);
    const std::int64_t* number = std::get_if<std::int64_t>(&call.value);
    // A bool is taken as it is and an integer checks when it is not zero; a value of another kind,
    // such as the text "true", unchecks.
    bool checked = on ? *on : number && *number != 0;
    switch_state(self, dom::kStateChecked, checked);
    return true;
  }
  return ButtonBehavior::on_method_call(self, call);
}

void CheckBehavior::toggle(const dom::Element& self) {
  bool checked = self.has_state(dom::kStateChecked);
  switch_state(self, dom::kStateChecked, !checked);
  raise(self, events::kButtonStateChanged);
}

RadioBehavior::RadioBehavior(events::BehaviorRegistry& registry) : CheckBehavior(registry, "radio") {}

void RadioBehavior::toggle(const dom::Element& self) {
  // Clicking a checked radio changes nothing and raises no state event, but the click event still
  // follows.
  if (self.has_state(dom::kStateChecked)) return;
  dom::Element(self).set_state(dom::kStateChecked);  // the page's notice unchecks the rest of the group
  // Done before the event, so that its handlers find the named group already down to one checked
  // radio.
  keep_radio_group(self);
  raise(self, events::kButtonStateChanged);
}

void keep_radio_group(const dom::Element& checked) {
  // Calling this for a radio that was just unchecked ends here.
  if (!is_radio(checked) || !checked.has_state(dom::kStateChecked)) return;
  std::string name = checked.attribute("name");
  if (name.empty()) return;
  dom::Element form = css::closest(checked, "form");
  for (dom::Element other : css::select_all(form ? form : checked.root(), "[type=radio]")) {
    // The form is compared again because a search from the root also finds radios inside forms:
    // with no form around the checked radio, those belong to other groups.
    if (other == checked || other.attribute("name") != name || css::closest(other, "form") != form) continue;
    other.set_state(0, dom::kStateChecked);
  }
}

}  // namespace engine::controls
