#pragma once

#include <cstdint>

#include "engine/dom/element.h"
#include "engine/events/event_types.h"

namespace engine::controls {

// True when `element` is `ancestor` or lies below it.
bool is_within(const dom::Element& element, const dom::Element& ancestor);
// Disabled itself or inside a disabled element.
bool is_disabled(const dom::Element& element);
// Sets or clears state bits.
void switch_state(const dom::Element& element, unsigned bits, bool on);
// Sends a behavior event from the element to itself, up its chain.
bool raise(const dom::Element& element, unsigned code, std::uintptr_t reason = 0);
// Asks for the element to be painted again: what it shows changed outside the DOM.
void repaint(const dom::Element& element);
// A main-button mouse event on its way back up (the phase controls act in).
bool is_main_button(const events::MouseEvent& event, unsigned command);

}  // namespace engine::controls
