/*
 * Both tests climb from an element through its ancestors, one to a given element, the other to the
 * search panel.
 */
#include "contacts/picker_area.h"

#include "engine/css/selection.h"

namespace TeGui {

bool lies_within(const engine::dom::Element& element, const engine::dom::Element& ancestor) {
  if (!ancestor) return false;
  for (engine::dom::Element at = element; at; at = at.parent())
    if (at == ancestor) return true;
  return false;
}

bool clicked_outside_picker(const engine::events::FocusEvent& event) {
  if (event.cmd != engine::events::kFocusLost || !event.by_mouse) return false;
  // A press that gives the focus to no element counts as outside.
  return !event.other || !engine::css::closest(event.other, "div#panel-search");
}

}  // namespace TeGui
