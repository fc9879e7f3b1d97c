#pragma once

#include "engine/dom/element.h"
#include "engine/events/event_types.h"

namespace engine::controls {

// The items of the editors' context menus, by the id of the menu item:
// 11 cut, 12 copy, 13 paste, 14 select all. Each stands for the editor's
// own Ctrl key (X, C, V, A); 0 for any other item.
unsigned edit_menu_key(const dom::Element& item);

// A menu-item click whose menu this editor owns (it is the event's source),
// on its way up.
bool is_own_menu_click(const dom::Element& self, const events::BehaviorEvent& event);

}  // namespace engine::controls
