#pragma once

#include <optional>
#include <string_view>

#include "dom/node.h"
#include "engine/css/computed_style.h"
#include "engine/layout/geometry.h"

namespace engine::layout {

// How a node takes part in layout, read from its computed style.
enum class BoxRole { none, block, inline_box, atomic, text, absolute };

const css::ComputedStyle& style_of_node(const dom::Node& node);
BoxRole role_of(const dom::Node& node);
// A shown popup: out of the flow, placed by the page's popup rule, painted
// over everything and not clipped by its ancestors.
bool is_shown_popup(const dom::Node& node);
bool is_horizontal_flow(const css::ComputedStyle& style);
bool is_scroll_container(const css::ComputedStyle& style);
bool is_positioned(const css::ComputedStyle& style);
// z-index of a positioned element; none for "auto".
std::optional<int> z_index(const css::ComputedStyle& style);

// Margin, border and padding widths in pixels; percentages are of `base`
// (the containing block's width), "auto" and fill margins count 0.
Edges margins(const css::ComputedStyle& style, int base);
Edges borders(const css::ComputedStyle& style);
Edges paddings(const css::ComputedStyle& style, int base);

// A length in pixels: px as is, % of `base` when there is one; else nothing.
std::optional<int> resolve(const css::Length& length, std::optional<int> base);
inline bool is_flex(const css::Length& length) { return length.unit == css::Length::Unit::flex; }
inline bool is_auto(const css::Length& length) {
  return length.unit == css::Length::Unit::automatic || length.unit == css::Length::Unit::none;
}

}  // namespace engine::layout
