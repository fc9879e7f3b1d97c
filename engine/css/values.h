#pragma once

#include <string_view>

#include "engine/css/computed_style.h"

namespace engine::css {

// The font size of "medium", the root's unless a rule says otherwise.
constexpr float kMediumFontPx = 12;

// Turns the written value of `property` into its computed form in `slot`
// (text kept as written). `font_px` is the element's own font size,
// `parent_font_px` its parent's (what "em" of "font-size" means). False when
// the value is not one the property takes; the slot is left as it was.
bool resolve_value(Property property, std::string_view text, float font_px, float parent_font_px,
                   ComputedStyle::Slot& slot);

// The computed initial value of a property.
const ComputedStyle::Slot& initial_slot(Property property);

}  // namespace engine::css
