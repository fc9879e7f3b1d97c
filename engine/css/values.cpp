/*
 * Computes the typed form of a written property value: a length, a color or a number, with the
 * text kept beside it. The kind of the property picks the parser, and lengths split once more,
 * because "em" and "%" refer to different sizes for a font size, a line height and the rest. An
 * element's font size has to be resolved before its other lengths, which take it as input. Initial
 * values go through the same path once and are then kept.
 */
#include "css/values.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace engine::css {
namespace {

struct FontKeyword {
  std::string_view name;
  float px;
};

// These are fixed pixel sizes and do not depend on the parent's font.
constexpr std::array<FontKeyword, 7> kFontSizes{{{"xx-small", 8},
                                                 {"x-small", 9},
                                                 {"small", 10},
                                                 {"medium", kMediumFontPx},
                                                 {"large", 14},
                                                 {"x-large", 18},
                                                 {"xx-large", 24}}};

struct Unit {
  std::string_view name;
  float px;  // 0: relative to a font size, resolved by the caller
};

// Absolute units at the desktop's 96 pixels an inch; "dip" is a pixel.
constexpr std::array<Unit, 9> kUnits{{{"px", 1},
                                      {"dip", 1},
                                      {"pt", 96.0F / 72},
                                      {"pc", 16},
                                      {"in", 96},
                                      {"cm", 96 / 2.54F},
                                      {"mm", 96 / 25.4F},
                                      {"em", 0},
                                      {"ex", 0}}};

// Splits "12px" into 12 and the unit "px"; `unit` is written only on success. In "1em" the 'e' is
// no exponent, as no digits follow it, so the unit comes out whole.
std::optional<float> leading_number(std::string_view text, std::string_view& unit) {
  float value = 0;
  const char* begin = text.data();
  // `from_chars` does not accept a leading plus sign, so it is stepped over here.
  if (!text.empty() && text.front() == '+') ++begin;
  auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  // `from_chars` also reads "inf" and "nan", which are no lengths; a number too large for a float
  // is reported as an error.
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  unit = text.substr(static_cast<std::size_t>(end - text.data()));
  return value;
}

// `relative_px`: what 1em stands for; `percent_px`: what 100% stands for, or 0 to keep a percentage.
std::optional<Length> parse_length(std::string_view text, float relative_px, float percent_px) {
  if (text == "auto" || text == "normal") return Length{0, Length::Unit::automatic};
  if (text == "none") return Length{0, Length::Unit::none};
  // These three words are line widths in pixels. "medium" has another meaning as a font size,
  // which `parse_font_size` settles before it calls this function.
  if (text == "thin") return Length{1};
  if (text == "medium") return Length{3};
  if (text == "thick") return Length{5};
  if (text == "*") return Length{1, Length::Unit::flex};
  std::string_view unit;
  auto value = leading_number(text, unit);
  if (!value) return std::nullopt;
  if (unit.empty()) return Length{*value};  // a bare number counts as pixels
  if (unit == "*") return Length{*value, Length::Unit::flex};
  // With `percent_px` 12, "150%" becomes 18 pixels. With 0 the percentage is kept, for whoever
  // knows the size it refers to.
  if (unit == "%") {
    if (percent_px > 0) return Length{*value * percent_px / 100};
    return Length{*value, Length::Unit::percent};
  }
  for (const auto& u : kUnits) {
    if (u.name != unit) continue;
    // "12pt" gives 12 * 96 / 72 = 16 pixels.
    if (u.px > 0) return Length{*value * u.px};
    // An "ex" counts as half an "em": with a 12 pixel font, "2ex" is 12 pixels.
    return Length{*value * relative_px * (unit == "ex" ? 0.5F : 1.0F)};
  }
  return std::nullopt;
}

// Here "em" and "%" both refer to the parent's size, since the element's own is what is being
// computed. "larger" turns 10 into 12 and "smaller" turns 12 into 10.
std::optional<Length> parse_font_size(std::string_view text, float parent_px) {
  // The keywords go first, because `parse_length` would read "medium" as 3 pixels.
  for (const auto& keyword : kFontSizes) {
    if (keyword.name == text) return Length{keyword.px};
  }
  if (text == "smaller") return Length{parent_px / 1.2F};
  if (text == "larger") return Length{parent_px * 1.2F};
  auto length = parse_length(text, parent_px, parent_px);
  // Words such as "auto" and shares such as "2*" parse as lengths but give no pixel size, so they
  // are refused along with negative sizes.
  if (!length || !length->is_px() || length->value < 0) return std::nullopt;
  return length;
}

std::optional<Length> parse_line_height(std::string_view text, float font_px) {
  std::string_view unit;
  // A bare number is a factor of the font size here, not pixels: "1.5" with a 12 pixel font gives
  // 18. That is why it is tried before the general parser.
  if (auto factor = leading_number(text, unit); factor && unit.empty()) return Length{*factor * font_px};
  return parse_length(text, font_px, font_px);
}

bool resolve_length(Property property, std::string_view text, float font_px, float parent_font_px,
                    ComputedStyle::Slot& slot) {
  std::optional<Length> length;
  if (property == Property::font_size) {
    length = parse_font_size(text, parent_font_px);
  } else if (property == Property::line_height) {
    length = parse_line_height(text, font_px);
  } else {
    // The 0 keeps percentages as they are, as the size they refer to is not known at this point.
    length = parse_length(text, font_px, 0);
  }
  if (!length) return false;
  slot.length = *length;
  return true;
}

}  // namespace

// Each failing case returns before the slot is touched, and the shared fields are written last, so
// a refused value leaves an earlier one in place. Keywords and free text are accepted without a
// check.
bool resolve_value(Property property, std::string_view text, float font_px, float parent_font_px,
                   ComputedStyle::Slot& slot) {
  switch (property_info(property).kind) {
    case ValueKind::length:
      if (!resolve_length(property, text, font_px, parent_font_px, slot)) return false;
      break;
    case ValueKind::color: {
      auto color = parse_color(text);
      if (!color) return false;
      slot.color = *color;
      break;
    }
    case ValueKind::number: {
      double value = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The number must use up the whole text: "1.5x" is refused.
      if (error != std::errc() || end != text.data() + text.size()) return false;
      slot.number = value;
      break;
    }
    case ValueKind::keyword:
    case ValueKind::text:
      break;
  }
  slot.text = std::string(text);
  slot.set = true;
  return true;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// can be kept.
const ComputedStyle::Slot& initial_slot(Property property) {
  static const std::array<ComputedStyle::Slot, kPropertyCount> kInitial = [] {
    std::array<ComputedStyle::Slot, kPropertyCount> slots;
    for (std::size_t i = 0; i < kPropertyCount; ++i) {
      auto p = static_cast<Property>(i);
      std::string_view text = property_info(p).initial;
      // There is no element here whose color could be taken, so black stands for it.
      if (text == "currentcolor") text = "black";
      resolve_value(p, text, kMediumFontPx, kMediumFontPx, slots[i]);
      // `resolve_value` has just turned this on, but an initial value must not look like one that
      // was set.
      slots[i].set = false;
    }
    return slots;
  }();
  return kInitial[static_cast<std::size_t>(property)];
}

}  // namespace engine::css
