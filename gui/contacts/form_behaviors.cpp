/*
 * Keeps form state in step with the user's input. A selection change copies the checked option's
 * kind to its select, and a text edit checks the required fields again and switches the default
 * button on or off. That disabled state is what Enter relies on: it does not check the fields
 * itself. Both change handlers return false even after acting, so the events travel on.
 */
#include "contacts/form_behaviors.h"

#include <string>

#include "base/element_settings.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/page/page_view.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;

field_select::field_select(BehaviorRegistry& registry) : Behavior("field-select", kBehaviorGroup, registry) {}

bool field_select::on_event(const Element& self, BehaviorEvent& event) {
  if (event.sinking() || event.cmd != kSelectSelectionChanged || event.target != self) return false;
  Element option = engine::css::select_first(self, "option:checked, [role=option]:checked");
  // No checked option and an option without a kind both give -1, and the attribute is then removed
  // so that the previous option's kind does not linger. A kind of 0 is valid and is written as
  // "0".
  const int ctype = option ? get_int_setting(option, "-ctype", -1) : -1;
  Element select = self;
  if (ctype < 0)
    select.remove_attribute("ctype");
  else
    select.set_attribute("ctype", std::to_string(ctype));
  return false;
}

form_ex_instance::form_ex_instance() : ElementHandler(kKeyGroup | kBehaviorGroup) {}

// A form with no required fields counts as complete.
bool form_ex_instance::complete(const Element& form) {
  for (const Element& field : engine::css::select_all(form, "[required]"))
    if (engine::controls::value_text(field).empty()) return false;
  return true;
}

bool form_ex_instance::on_event(const Element& self, BehaviorEvent& event) {
  if (event.sinking() || event.cmd != kEditValueChanged) return false;
  Element button = engine::css::select_first(self, "[default]");
  if (!button) return false;
  const bool enable = complete(self);
  // Leaves when the button is already right: with `enable` true and the button not disabled, both
  // sides are true and no state is touched.
  if (enable == !button.has_state(engine::dom::kStateDisabled)) return false;
  if (enable)
    button.set_state(0, engine::dom::kStateDisabled);
  else
    button.set_state(engine::dom::kStateDisabled);
  return false;
}

// Enter clicks the default button, unless a control (a multi-line editor)
// already took the key.
bool form_ex_instance::on_key(const Element& self, KeyEvent& event) {
  if (event.sinking() || event.handled || event.cmd != kKeyDown || event.key_code != kVkEnter) return false;
  // This accepts a button marked by its role alone, whereas the enabling in `on_event` looks for
  // `[default]` only.
  Element button = engine::css::select_first(self, "[default], [role=default-button]");
  if (!button || button.has_state(engine::dom::kStateDisabled)) return false;
  auto* view = engine::page::page_of(self);
  if (!view) return false;
  view->post_event(self, kButtonClick, 1, button);
  return true;
}

form_ex::form_ex(BehaviorRegistry& registry) : Behavior("form-ex", kBehaviorGroup, registry) {}

EventHandler* form_ex::create(const Element& /*element*/) { return new form_ex_instance(); }

}  // namespace TeGui
