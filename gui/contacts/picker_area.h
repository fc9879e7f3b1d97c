#pragma once
// Where the quick contact entry's picker ends: a press inside
// "div#panel-search" (its box, its clear button, its popup rows) keeps the
// popup open; the focus taken by a press anywhere else closes it.

#include "engine/dom/element.h"
#include "engine/events/event_types.h"

namespace TeGui {

// `element` is `ancestor` or lies below it.
bool lies_within(const engine::dom::Element& element, const engine::dom::Element& ancestor);

// The focus went away through a press on an element outside the picker.
bool clicked_outside_picker(const engine::events::FocusEvent& event);

}  // namespace TeGui
