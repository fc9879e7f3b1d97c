/*
 * Turns a node's computed style into the answers layout works with: its role, its edge widths in
 * whole pixels, and whether it scrolls, is positioned or flows sideways. Lengths go through
 * `resolve`, and the edge functions count its empty result as 0. Nothing is cached here, so a
 * changed style shows at the next call. Nodes without style data read one shared default style.
 */
#include "layout/box_style.h"

#include <charconv>
#include <cmath>

#include "css/style_data.h"
#include "engine/dom/states.h"

namespace engine::layout {
namespace {

using P = css::Property;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int px(float value) { return static_cast<int>(std::lround(value)); }

// One base serves all four sides, so a percentage at the top or bottom follows the width too: 10%
// with a base of 200 is 20.
Edges sides(const css::ComputedStyle& style, P top, P right, P bottom, P left, std::optional<int> base) {
  auto side = [&](P p) { return resolve(style.length(p), base).value_or(0); };
  return {side(top), side(right), side(bottom), side(left)};
}

}  // namespace

const css::ComputedStyle& style_of_node(const dom::Node& node) {
  static const css::ComputedStyle kEmpty;
  auto* data = node.find_data<css::StyleData>();
  return data && data->style ? *data->style : kEmpty;
}

// The order of tests decides: a hidden node is `none` even when absolutely placed, and an
// absolutely placed one is `absolute` whatever its display.
BoxRole role_of(const dom::Node& node) {
  if (!node.is_element()) return BoxRole::text;
  const auto& style = style_of_node(node);
  std::string_view display = style.display();
  if (display == "none" || style.visibility() == "collapse") return BoxRole::none;
  std::string_view position = style.keyword(P::position);
  if (position == "absolute" || position == "fixed" || is_shown_popup(node)) return BoxRole::absolute;
  bool inline_box = display == "inline";
  bool atomic = display == "inline-block" || display == "inline-table" || display == "table-cell";
  // In a flow named by the style, every child element (a label, a button)
  // is an item of the flow itself; only bare text still runs as a line.
  if ((inline_box || atomic) && node.parent && style_of_node(*node.parent).keyword(P::flow) != "default")
    return BoxRole::block;
  if (inline_box) return BoxRole::inline_box;
  return atomic ? BoxRole::atomic : BoxRole::block;
}

// Needs a parent, so the root of a tree is never taken for a popup.
bool is_shown_popup(const dom::Node& node) {
  return node.is_element() && node.parent && (node.states & dom::kStatePopup) != 0;
}

bool is_horizontal_flow(const css::ComputedStyle& style) {
  std::string_view flow = style.keyword(P::flow);
  return flow == "horizontal" || style.display() == "table-row";
}

bool is_scroll_container(const css::ComputedStyle& style) {
  return style.keyword(P::overflow_x) != "visible" || style.keyword(P::overflow_y) != "visible";
}

bool is_positioned(const css::ComputedStyle& style) { return style.keyword(P::position) != "static"; }

std::optional<int> z_index(const css::ComputedStyle& style) {
  std::string_view text = style.keyword(P::z_index);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "12" gives 12, while "auto" and "1.5" give nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Edges margins(const css::ComputedStyle& style, int base) {
  return sides(style, P::margin_top, P::margin_right, P::margin_bottom, P::margin_left, base);
}

Edges borders(const css::ComputedStyle& style) {
  auto side = [&](P width, P kind) {
    std::string_view k = style.keyword(kind);
    // A side without a line takes no room, even when its width is set.
    if (k == "none" || k == "hidden") return 0;
    return resolve(style.length(width), std::nullopt).value_or(0);
  };
  return {side(P::border_top_width, P::border_top_style), side(P::border_right_width, P::border_right_style),
          side(P::border_bottom_width, P::border_bottom_style),
          side(P::border_left_width, P::border_left_style)};
}

Edges paddings(const css::ComputedStyle& style, int base) {
  return sides(style, P::padding_top, P::padding_right, P::padding_bottom, P::padding_left, base);
}

std::optional<int> resolve(const css::Length& length, std::optional<int> base) {
  switch (length.unit) {
    case css::Length::Unit::px:
      return px(length.value);
    case css::Length::Unit::percent:
      if (!base) return std::nullopt;
      // Rounded only after the division: 25% of 130 is 32.5, which gives 33.
      return px(length.value * static_cast<float>(*base) / 100);
    case css::Length::Unit::flex:
    case css::Length::Unit::automatic:
    case css::Length::Unit::none:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace engine::layout
