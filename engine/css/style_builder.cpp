/*
 * Turns the declarations that apply to one element into its computed style. Each declaration is
 * stored as text under its property, split into several properties, or kept as a behavior list or
 * custom text, so a later call normally overwrites an earlier one. `finish` then turns the stored
 * text into slots, fills gaps from the parent, and settles borders and outline once colour and
 * line styles are known. The `apply` calls must therefore come in cascade order, and `finish` is
 * called once at the end, since it moves the result out.
 */
#include "css/style_builder.h"

#include <algorithm>

#include "css/values.h"
#include "dom/html_names.h"

namespace engine::css {
namespace {

using P = Property;
constexpr std::array<P, 4> kMargins{P::margin_top, P::margin_right, P::margin_bottom, P::margin_left};
constexpr std::array<P, 4> kPaddings{P::padding_top, P::padding_right, P::padding_bottom, P::padding_left};
// Index n names the same side in all three border tables, so 2 is the bottom width, style and
// colour; `apply_border` and `resolve_border_defaults` rely on it.
constexpr std::array<P, 4> kBorderWidths{P::border_top_width, P::border_right_width, P::border_bottom_width,
                                         P::border_left_width};
constexpr std::array<P, 4> kBorderStyles{P::border_top_style, P::border_right_style, P::border_bottom_style,
                                         P::border_left_style};
constexpr std::array<P, 4> kBorderColors{P::border_top_color, P::border_right_color, P::border_bottom_color,
                                         P::border_left_color};

// Splits a value at blanks outside parentheses ("rgb(1, 2, 3) solid").
std::vector<std::string_view> tokens(std::string_view value) {
  // The pieces are views into `value` and must not outlive it.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  int depth = 0;
  // One step past the end reads as a blank, which closes the last piece; an unclosed parenthesis
  // keeps `depth` above 0, so the piece holding it is not returned.
  for (std::size_t i = 0; i <= value.size(); ++i) {
    char c = i < value.size() ? value[i] : ' ';
    if (c == '(') ++depth;
    if (c == ')') depth = std::max(0, depth - 1);
    if (!dom::is_space(c) || depth > 0) continue;
    if (i > start) out.push_back(value.substr(start, i - start));
    start = i + 1;
  }
  return out;
}

std::vector<std::string> split_names(std::string_view value) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && (value[i] == ' ' || value[i] == ',')) ++i;
    std::size_t start = i;
    while (i < value.size() && value[i] != ' ' && value[i] != ',') ++i;
    if (i > start) names.emplace_back(value.substr(start, i - start));
  }
  return names;
}

bool is_border_style(std::string_view t) {
  static constexpr std::array<std::string_view, 10> kStyles{"none",   "hidden", "dotted", "dashed", "solid",
                                                            "double", "groove", "ridge",  "inset",  "outset"};
  return std::find(kStyles.begin(), kStyles.end(), t) != kStyles.end();
}

bool is_repeat(std::string_view t) {
  return t == "repeat" || t == "repeat-x" || t == "repeat-y" || t == "no-repeat";
}

bool is_font_style_or_weight(std::string_view t) {
  static constexpr std::array<std::string_view, 16> kWords{
      "normal", "italic", "oblique", "bold", "bolder", "lighter", "small-caps", "100",
      "200",    "300",    "400",     "500",  "600",    "700",     "800",        "900"};
  return std::find(kWords.begin(), kWords.end(), t) != kWords.end();
}

std::string join(const std::vector<std::string_view>& parts, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (!out.empty()) out += ' ';
    out.append(parts[i]);
  }
  return out;
}

}  // namespace

// Copies the text, because callers pass views into a declaration's value, and leaves it unchecked
// until `resolve`.
void StyleBuilder::specify(Property property, std::string_view value) {
  specified_[static_cast<std::size_t>(property)] = std::string(value);
}

void StyleBuilder::apply(std::string_view name, std::string_view value) {
  if (name == "behavior") return apply_behavior(value);
  if (auto property = property_from_name(name)) return specify(*property, value);
  if (name == "margin") return apply_sides(kMargins, value);
  if (name == "padding") return apply_sides(kPaddings, value);
  if (name == "border-width") return apply_sides(kBorderWidths, value);
  if (name == "border-style") return apply_sides(kBorderStyles, value);
  if (name == "border-color") return apply_sides(kBorderColors, value);
  if (name == "border")
    return apply_border(
        {P::border_top_width, P::border_right_width, P::border_bottom_width, P::border_left_width}, value);
  if (name == "border-top") return apply_border({P::border_top_width}, value);
  if (name == "border-right") return apply_border({P::border_right_width}, value);
  if (name == "border-bottom") return apply_border({P::border_bottom_width}, value);
  if (name == "border-left") return apply_border({P::border_left_width}, value);
  if (name == "outline") return apply_outline(value);
  if (name == "background") return apply_background(value);
  if (name == "font") return apply_font(value);
  if (name == "overflow") {
    specify(P::overflow_x, value);
    specify(P::overflow_y, value);
    return;
  }
  // Any other property is kept as text; "inherit" takes the parent's text.
  if (value == "inherit") {
    // Without a parent, or when the parent lacks the name, text stored by an earlier declaration
    // stays.
    auto from_parent = parent_ ? parent_->get(name) : std::nullopt;
    if (from_parent) style_.set_custom(name, *from_parent);
    return;
  }
  style_.set_custom(name, value);
}

// "behavior: a b" replaces the names cascaded so far; "behavior: + c"
// appends to them, so a class can add a behavior to an element that already
// has one from another rule; "behavior: inherit" takes the parent's names.
void StyleBuilder::apply_behavior(std::string_view value) {
  if (value == "inherit") {
    behaviors_ = parent_ ? parent_->behaviors() : std::vector<std::string>{};
    return;
  }
  // For "+ c" the sign is cut off and " c" splits to "c"; without the sign the list is emptied
  // first, so an empty value leaves no names.
  bool append = !value.empty() && value.front() == '+';
  auto names = split_names(append ? value.substr(1) : value);
  if (!append) behaviors_.clear();
  for (auto& n : names) {
    // "none" adds nothing: alone it leaves the list empty, and after "+" it leaves the list as it
    // was.
    if (n == "none") continue;
    if (std::find(behaviors_.begin(), behaviors_.end(), n) == behaviors_.end()) behaviors_.push_back(n);
  }
}

// One to four values: top, right, bottom, left as CSS repeats them.
void StyleBuilder::apply_sides(const std::array<Property, 4>& sides, std::string_view value) {
  auto parts = tokens(value);
  // A value with no parts or more than four is ignored, so what was specified before stands.
  if (parts.empty() || parts.size() > 4) return;
  static constexpr std::array<std::array<std::size_t, 4>, 4> kPick{
      {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}}};
  // With "1px 2px 3px" the row is {0, 1, 2, 1}: top 1px, right 2px, bottom 3px and left 2px again.
  const auto& pick = kPick[parts.size() - 1];
  for (std::size_t i = 0; i < 4; ++i) specify(sides[i], parts[pick[i]]);
}

namespace {

// The parts of a border or outline shorthand, each at its initial value
// unless the text gives it: a width of "medium" once a style is given.
struct LineParts {
  std::string width = "medium", style = "none", color = "currentcolor";
};

// Sorts the pieces by kind, not by place: whatever is neither a line style nor a colour counts as
// the width, and the last piece of a kind wins.
LineParts line_parts(std::string_view value) {
  LineParts parts;
  if (value == "inherit") {
    parts.width = parts.style = parts.color = "inherit";
    return parts;
  }
  for (auto part : tokens(value)) {
    if (is_border_style(part)) {
      parts.style = std::string(part);
    } else if (parse_color(part) || part == "currentcolor") {
      parts.color = std::string(part);
    } else {
      parts.width = std::string(part);
    }
  }
  return parts;
}

}  // namespace

// "border[-side]: width style color" in any order.
void StyleBuilder::apply_border(const std::vector<Property>& widths, std::string_view value) {
  // All three parts are written even if the text gives only one: "border-top: 2px" also sets the
  // style to none, and the width then ends as 0 in `resolve_border_defaults`.
  const LineParts parts = line_parts(value);
  for (Property w : widths) {
    // The side is the distance from `border_top_width`, so the four width properties must be
    // consecutive in `Property`, in the order top, right, bottom, left.
    auto side = static_cast<std::size_t>(w) - static_cast<std::size_t>(P::border_top_width);
    specify(kBorderWidths[side], parts.width);
    specify(kBorderStyles[side], parts.style);
    specify(kBorderColors[side], parts.color);
  }
}

// "outline: width style color" in any order, as a border.
void StyleBuilder::apply_outline(std::string_view value) {
  const LineParts parts = line_parts(value);
  specify(P::outline_width, parts.width);
  specify(P::outline_style, parts.style);
  specify(P::outline_color, parts.color);
}

// "background: color image repeat position" in any order.
void StyleBuilder::apply_background(std::string_view value) {
  // Parts the text leaves out go back to these values, so "background: none" also clears an
  // earlier colour.
  std::string color = "transparent", image = "none", repeat = "repeat";
  std::vector<std::string_view> position;
  if (value == "inherit") {
    color = image = repeat = "inherit";
  } else {
    for (auto part : tokens(value)) {
      if (part.substr(0, 4) == "url(" || part == "none") {
        image = std::string(part);
      } else if (is_repeat(part)) {
        repeat = std::string(part);
      } else if (parse_color(part)) {
        color = std::string(part);
      } else {
        // What is left over is position text, kept in the order written: "no-repeat 0 50%" gives
        // "0 50%".
        position.push_back(part);
      }
    }
  }
  specify(P::background_color, color);
  specify(P::background_image, image);
  specify(P::background_repeat, repeat);
  specify(P::background_position,
          position.empty() ? (value == "inherit" ? "inherit" : "0% 0%") : join(position, 0));
}

// "font: [style] [weight] size[/line-height] family".
void StyleBuilder::apply_font(std::string_view value) {
  auto parts = tokens(value);
  std::size_t i = 0;
  std::string style = "normal", weight = "normal";
  // In "bold 12px/1.5 Arial, sans-serif" the loop takes "bold" and stops at "12px/1.5", which
  // splits into size 12px and line height 1.5; the rest is joined as the family.
  for (; i < parts.size() && is_font_style_or_weight(parts[i]); ++i) {
    // "normal" and "small-caps" are accepted but store nothing.
    if (parts[i] == "italic" || parts[i] == "oblique") {
      style = std::string(parts[i]);
    } else if (parts[i] != "normal" && parts[i] != "small-caps") {
      weight = std::string(parts[i]);
    }
  }
  if (i >= parts.size()) return;  // no size: not a font
  std::string_view size = parts[i];
  std::string line_height = "normal";
  if (auto slash = size.find('/'); slash != std::string_view::npos) {
    line_height = std::string(size.substr(slash + 1));
    size = size.substr(0, slash);
  }
  specify(P::font_style, style);
  specify(P::font_weight, weight);
  specify(P::font_size, size);
  specify(P::line_height, line_height);
  // Without a family, the one specified earlier stays.
  if (i + 1 < parts.size()) specify(P::font_family, join(parts, i + 1));
}

// Fills one slot from its text, or else copies the parent's slot. If neither applies the slot
// stays unset, and `current` answers with the initial value.
void StyleBuilder::resolve(Property property, float font_px, float parent_font_px) {
  auto index = static_cast<std::size_t>(property);
  ComputedStyle::Slot& slot = slots_[index];
  const auto& value = specified_[index];
  bool inherit = value ? *value == "inherit" : property_info(property).inherited;
  if (value && !inherit && resolve_value(property, *value, font_px, parent_font_px, slot)) return;
  // Inherited, asked to inherit, or written with a value the property does not take.
  if ((inherit || property_info(property).inherited) && parent_ && parent_->is_set(property))
    slot = parent_->slot(property);
}

const ComputedStyle::Slot& StyleBuilder::current(Property property) const {
  return is_set(property) ? slots_[static_cast<std::size_t>(property)] : initial_slot(property);
}

// A side (or an outline) without a style has no width; a colour not given
// is the element's colour.
void StyleBuilder::resolve_border_defaults() {
  auto resolve_line = [&](Property style_of, Property width_of, Property color_of) {
    std::string_view style = current(style_of).text;
    if (style == "none" || style == "hidden") {
      auto& width = slots_[static_cast<std::size_t>(width_of)];
      if (width.set) width.length = Length{0};
    }
    auto& color = slots_[static_cast<std::size_t>(color_of)];
    if (!color.set || color.text == "currentcolor") {
      color.color = current(P::color).color;
      // If neither this colour nor the element's own is set, the slot gets the initial colour but
      // still counts as unset.
      color.set = color.set || is_set(P::color);
      if (color.set && color.text.empty()) color.text = "currentcolor";
    }
  };
  for (std::size_t side = 0; side < 4; ++side)
    resolve_line(kBorderStyles[side], kBorderWidths[side], kBorderColors[side]);
  resolve_line(P::outline_style, P::outline_width, P::outline_color);
}

ComputedStyle StyleBuilder::finish() {
  float parent_font_px = parent_ ? parent_->font_size_px() : kMediumFontPx;
  // While the font size itself is resolved, the parent's size serves for both arguments, so 1.5em
  // under a 20px parent gives 30px; `font_px` is then 30 for the other properties.
  resolve(P::font_size, parent_font_px, parent_font_px);
  float font_px = current(P::font_size).length.value;
  for (std::size_t i = 0; i < kPropertyCount; ++i) {
    if (static_cast<P>(i) != P::font_size) resolve(static_cast<P>(i), font_px, parent_font_px);
  }
  // Must follow the loop, as it reads the resolved colour and line styles, and precede `assign`,
  // which takes the slots.
  resolve_border_defaults();
  style_.assign(slots_);
  style_.set_behaviors(std::move(behaviors_));
  return std::move(style_);
}

}  // namespace engine::css
