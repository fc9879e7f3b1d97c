#pragma once
// How controls read their settings from a page: an element attribute first,
// then the custom style property of the same name with a leading minus
// ("btnid", then "-btnid"). And the text held by a control's value.

#include <optional>
#include <string>
#include <string_view>

#include "engine/dom/element.h"
#include "engine/events/event_types.h"

namespace TeGui {

// The attribute named like `style_name` without its minus, else the style
// property `style_name`, else nothing.
std::optional<std::string> setting_text(const engine::dom::Element& element, std::string_view style_name);

// `setting_text` read as a decimal integer: leading blanks, an optional sign,
// digits; anything after the digits is ignored. `fallback` when neither is
// there or no digit could be read.
int get_int_setting(const engine::dom::Element& element, std::string_view style_name, int fallback);

// Reads a decimal integer as `get_int_setting` does; nothing without a digit.
std::optional<int> parse_leading_int(std::string_view text);

// The text held by a control's value (UTF-8 in the value), or the empty text.
std::u16string value_text(const engine::events::Value& value);

// A control's value read as an integer, whether the engine gives a number or
// a text; nothing when it reads as neither.
std::optional<int> value_int(const engine::events::Value& value);

}  // namespace TeGui
