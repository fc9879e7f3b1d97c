#pragma once
// Colours that pages give controls through an attribute or a custom style
// property ("-at-fore-color"): "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or
// "rgb(r, g, b[, a])" with decimal or percent items.

#include <cstdint>
#include <string_view>

#include "engine/dom/element.h"

namespace TeGui {

struct color_record {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  bool operator==(const color_record&) const = default;
};

// `packed` holds red in the lowest byte and alpha in the highest.
color_record color_from_packed(std::uint32_t packed);

// Reads a colour text; `fallback` for any form it does not know.
color_record parse_color(std::string_view text, color_record fallback);

// The setting `style_name` (attribute without the minus, then the style
// property) of `element` read as a colour, else `fallback`.
color_record color_from_string(const engine::dom::Element& element, std::string_view style_name,
                               std::uint32_t fallback);

}  // namespace TeGui
