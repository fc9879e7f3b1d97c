#include "common/small_behaviors.h"

#include "engine/css/selection.h"
#include "tecore/util/format.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;

about_ctrl::about_ctrl(BehaviorRegistry& registry) : Behavior("about-ctrl", kBehaviorGroup, registry) {}

void about_ctrl::attached(const Element& self) {
  Element version = engine::css::select_first(self, "#version");
  if (!version.is_valid()) return;
  version.set_text(TeCore::format("%d.%d.%d", {kVersionMajor, kVersionMinor, kVersionBuild}));
}

check_list::check_list(BehaviorRegistry& registry)
    : Behavior("check-list", kMouseGroup | kBehaviorGroup, registry) {}

namespace {

// The option around `target` inside the list; the search ends at the list,
// so an outer list's option never answers for this one.
Element option_in(const Element& list, const Element& target) {
  for (Element e = target; e.is_valid() && e != list; e = e.parent()) {
    if (engine::css::matches(e, "div[role=option]")) return e;
  }
  return {};
}

}  // namespace

bool check_list::on_mouse(const Element& self, MouseEvent& event) {
  // Presses count also when a control inside the option already took them.
  if (event.cmd != kMouseDown || event.sinking() || !(event.button_state & kMainButton)) return false;
  Element option = option_in(self, event.target);
  if (!option.is_valid()) return false;
  option.set_attribute("check", option.attribute("check") == "on" ? "off" : "on");
  return true;
}

collapsible::collapsible(BehaviorRegistry& registry) : Behavior("collapsible", kBehaviorGroup, registry) {}

bool collapsible::on_event(const Element& self, BehaviorEvent& event) {
  if (event.cmd != kCollapseEvent || event.sinking()) return false;
  Element(self).set_style_attribute("visibility", event.reason == 1 ? "collapse" : "visible");
  return false;
}

access_text::access_text() : ElementHandler(kDrawGroup | kBehaviorGroup) {}

void access_text::attached(const Element& self) {
  front_ = color_from_string(self, "-at-fore-color", kDefaultColor);
  shadow_ = color_from_string(self, "-at-back-color", kDefaultColor);
}

// The engine's painter does not offer content drawing to handlers yet, so
// the engine draws the text itself.
bool access_text::on_draw(const Element& /*self*/, DrawEvent& /*event*/) { return false; }

}  // namespace TeGui
