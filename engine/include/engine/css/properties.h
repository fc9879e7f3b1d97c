#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine::css {

// The properties the engine knows by type. Any other property (the custom
// "-name" ones, "context-menu") is kept as text only.
enum class Property : std::uint8_t {
  display,
  visibility,
  flow,
  position,
  overflow_x,
  overflow_y,
  width,
  height,
  min_width,
  min_height,
  max_width,
  max_height,
  left,
  top,
  right,
  bottom,
  margin_top,
  margin_right,
  margin_bottom,
  margin_left,
  padding_top,
  padding_right,
  padding_bottom,
  padding_left,
  border_top_width,
  border_right_width,
  border_bottom_width,
  border_left_width,
  border_top_style,
  border_right_style,
  border_bottom_style,
  border_left_style,
  border_top_color,
  border_right_color,
  border_bottom_color,
  border_left_color,
  border_spacing,
  font_family,
  font_size,
  font_style,
  font_weight,
  line_height,
  letter_spacing,
  text_indent,
  text_align,
  vertical_align,
  white_space,
  text_transform,
  text_decoration,
  list_style_type,
  color,
  background_color,
  background_image,
  background_repeat,
  background_position,
  opacity,
  cursor,
  box_sizing,
  border_radius,
  text_overflow,
  z_index,
  outline_width,
  outline_style,
  outline_color,
  count,
};
constexpr std::size_t kPropertyCount = static_cast<std::size_t>(Property::count);

// What a change of a property's value needs from the layers below style.
enum class Impact : std::uint8_t { none, repaint, relayout };

// How a property's value is read.
enum class ValueKind : std::uint8_t { length, color, keyword, number, text };

struct PropertyInfo {
  std::string_view name;
  ValueKind kind;
  bool inherited;
  Impact impact;
  std::string_view initial;  // the value when no rule gives one and none is inherited
};

const PropertyInfo& property_info(Property property);
std::optional<Property> property_from_name(std::string_view name);

// A computed length. Units that depend on the font ("em", "ex", and "%" of
// "font-size" and "line-height") are made absolute when style is computed;
// a percentage of a box and flex sizes ("2*") stay for layout to resolve.
struct Length {
  enum class Unit : std::uint8_t { px, percent, flex, automatic, none };
  float value = 0;
  Unit unit = Unit::px;
  bool operator==(const Length&) const = default;
  bool is_px() const { return unit == Unit::px; }
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color&) const = default;
  bool transparent() const { return a == 0; }
};

// "red", "#f80", "#ff8800", "#ff880080", "rgb(255,136,0)", "rgba(255,136,0,0.5)", "transparent".
std::optional<Color> parse_color(std::string_view text);

}  // namespace engine::css
