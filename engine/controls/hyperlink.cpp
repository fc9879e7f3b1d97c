/*
 * Marks its element as a link and follows it on a press and release of the main button or on a
 * plain Enter, both ending in the same step. Disabled links do neither.
 */
#include "controls/hyperlink.h"

#include "controls/control_util.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/page/page_view.h"

namespace engine::controls {

HyperlinkBehavior::HyperlinkBehavior(events::BehaviorRegistry& registry)
    : Behavior("hyperlink", events::kMouseGroup | events::kKeyGroup, registry) {}

void HyperlinkBehavior::attached(const dom::Element& self) { dom::Element(self).set_state(dom::kStateLink); }

bool HyperlinkBehavior::on_mouse(const dom::Element& self, events::MouseEvent& event) {
  if (!is_within(event.target, self) || is_disabled(self)) return false;
  if (is_main_button(event, events::kMouseDown)) return true;
  if (!is_main_button(event, events::kMouseUp)) return false;
  page::PageView* view = page::page_of(self);
  // The press must have begun within this link as well; a button pressed elsewhere and released
  // here follows nothing.
  if (!view || !is_within(view->pressed(), self)) return false;
  follow(self);
  return true;
}

bool HyperlinkBehavior::on_key(const dom::Element& self, events::KeyEvent& event) {
  if (event.cmd != events::kKeyDown || event.sinking() || event.target != self) return false;
  if (event.key_code != events::kVkEnter || event.alt_state != 0 || is_disabled(self)) return false;
  follow(self);
  return true;
}

void HyperlinkBehavior::follow(const dom::Element& self) {
  // The visited state is set before the event is raised, so a handler already finds the link
  // marked.
  dom::Element(self).set_state(dom::kStateVisited);
  raise(self, events::kHyperlinkClick);
}

}  // namespace engine::controls
