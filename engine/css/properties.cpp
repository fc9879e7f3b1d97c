/*
 * Holds the fixed facts about the CSS properties the engine knows and turns colour text into a
 * Color. A property's enum value is its row in the table, so property_info indexes it directly,
 * while property_from_name goes the other way through a map built from the same rows. parse_color
 * picks a branch by the text's form: hex digits, a name, or a function whose parts go through
 * parse_number and channel. Text that fits no form gives nullopt, not a default colour.
 */
#include "engine/css/properties.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>

#include "dom/html_names.h"

namespace engine::css {
namespace {

using K = ValueKind;
using I = Impact;
constexpr bool kInherit = true;
constexpr bool kOwn = false;

// Rows must stand in the order of the Property enum, since a row number is cast to a Property and
// back; a row moved on its own would give other properties the wrong facts. The last column is a
// starting value still in CSS text, not yet parsed.
constexpr std::array<PropertyInfo, kPropertyCount> kProperties{{
    {"display", K::keyword, kOwn, I::relayout, "inline"},
    {"visibility", K::keyword, kInherit, I::relayout, "visible"},
    {"flow", K::keyword, kOwn, I::relayout, "default"},
    {"position", K::keyword, kOwn, I::relayout, "static"},
    {"overflow-x", K::keyword, kOwn, I::relayout, "visible"},
    {"overflow-y", K::keyword, kOwn, I::relayout, "visible"},
    {"width", K::length, kOwn, I::relayout, "auto"},
    {"height", K::length, kOwn, I::relayout, "auto"},
    {"min-width", K::length, kOwn, I::relayout, "auto"},
    {"min-height", K::length, kOwn, I::relayout, "auto"},
    {"max-width", K::length, kOwn, I::relayout, "none"},
    {"max-height", K::length, kOwn, I::relayout, "none"},
    {"left", K::length, kOwn, I::relayout, "auto"},
    {"top", K::length, kOwn, I::relayout, "auto"},
    {"right", K::length, kOwn, I::relayout, "auto"},
    {"bottom", K::length, kOwn, I::relayout, "auto"},
    {"margin-top", K::length, kOwn, I::relayout, "0"},
    {"margin-right", K::length, kOwn, I::relayout, "0"},
    {"margin-bottom", K::length, kOwn, I::relayout, "0"},
    {"margin-left", K::length, kOwn, I::relayout, "0"},
    {"padding-top", K::length, kOwn, I::relayout, "0"},
    {"padding-right", K::length, kOwn, I::relayout, "0"},
    {"padding-bottom", K::length, kOwn, I::relayout, "0"},
    {"padding-left", K::length, kOwn, I::relayout, "0"},
    {"border-top-width", K::length, kOwn, I::relayout, "0"},
    {"border-right-width", K::length, kOwn, I::relayout, "0"},
    {"border-bottom-width", K::length, kOwn, I::relayout, "0"},
    {"border-left-width", K::length, kOwn, I::relayout, "0"},
    {"border-top-style", K::keyword, kOwn, I::relayout, "none"},
    {"border-right-style", K::keyword, kOwn, I::relayout, "none"},
    {"border-bottom-style", K::keyword, kOwn, I::relayout, "none"},
    {"border-left-style", K::keyword, kOwn, I::relayout, "none"},
    {"border-top-color", K::color, kOwn, I::repaint, "currentcolor"},
    {"border-right-color", K::color, kOwn, I::repaint, "currentcolor"},
    {"border-bottom-color", K::color, kOwn, I::repaint, "currentcolor"},
    {"border-left-color", K::color, kOwn, I::repaint, "currentcolor"},
    {"border-spacing", K::length, kInherit, I::relayout, "0"},
    {"font-family", K::text, kInherit, I::relayout, "sans-serif"},
    {"font-size", K::length, kInherit, I::relayout, "medium"},
    {"font-style", K::keyword, kInherit, I::relayout, "normal"},
    {"font-weight", K::keyword, kInherit, I::relayout, "normal"},
    {"line-height", K::length, kInherit, I::relayout, "normal"},
    {"letter-spacing", K::length, kInherit, I::relayout, "0"},
    {"text-indent", K::length, kInherit, I::relayout, "0"},
    {"text-align", K::keyword, kInherit, I::relayout, "left"},
    {"vertical-align", K::keyword, kOwn, I::relayout, "baseline"},
    {"white-space", K::keyword, kInherit, I::relayout, "normal"},
    {"text-transform", K::keyword, kInherit, I::relayout, "none"},
    {"text-decoration", K::keyword, kOwn, I::repaint, "none"},
    {"list-style-type", K::keyword, kInherit, I::relayout, "disc"},
    {"color", K::color, kInherit, I::repaint, "black"},
    {"background-color", K::color, kOwn, I::repaint, "transparent"},
    {"background-image", K::text, kOwn, I::repaint, "none"},
    {"background-repeat", K::keyword, kOwn, I::repaint, "repeat"},
    {"background-position", K::text, kOwn, I::repaint, "0% 0%"},
    {"opacity", K::number, kOwn, I::repaint, "1"},
    {"cursor", K::keyword, kInherit, I::none, "default"},
    {"box-sizing", K::keyword, kOwn, I::relayout, "content-box"},
    {"border-radius", K::length, kOwn, I::repaint, "0"},
    {"text-overflow", K::keyword, kOwn, I::relayout, "clip"},
    {"z-index", K::text, kOwn, I::relayout, "auto"},  // may make a box a layer: layout records those
    // A ring drawn outside the border box: it takes no room.
    {"outline-width", K::length, kOwn, I::repaint, "medium"},
    {"outline-style", K::keyword, kOwn, I::repaint, "none"},
    {"outline-color", K::color, kOwn, I::repaint, "currentcolor"},
}};

struct NamedColor {
  std::string_view name;
  std::uint32_t rgb;
};

// Names must be lower case, because parse_color compares them with lowered text. "currentcolor",
// used in the property table, is absent, so parse_color returns nullopt for it.
constexpr std::array<NamedColor, 22> kNamedColors{{
    {"black", 0x000000},   {"white", 0xFFFFFF},  {"red", 0xFF0000},      {"green", 0x008000},
    {"blue", 0x0000FF},    {"gray", 0x808080},   {"grey", 0x808080},     {"silver", 0xC0C0C0},
    {"maroon", 0x800000},  {"purple", 0x800080}, {"fuchsia", 0xFF00FF},  {"lime", 0x00FF00},
    {"olive", 0x808000},   {"yellow", 0xFFFF00}, {"navy", 0x000080},     {"teal", 0x008080},
    {"aqua", 0x00FFFF},    {"orange", 0xFFA500}, {"darkgray", 0xA9A9A9}, {"lightgray", 0xD3D3D3},
    {"darkred", 0x8B0000}, {"brown", 0xA52A2A},
}};

Color from_rgb(std::uint32_t rgb, std::uint8_t alpha = 255) {
  // The casts keep the low eight bits, so no masks are needed: 0xFFA500 >> 8 is 0xFFA5, which is
  // cut to 0xA5, giving 255, 165, 0.
  return Color{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
               static_cast<std::uint8_t>(rgb), alpha};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Color> parse_hex(std::string_view digits) {
  std::array<int, 8> d{};
  if (digits.size() > d.size()) return std::nullopt;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if ((d[i] = hex_digit(digits[i])) < 0) return std::nullopt;
  }
  auto pair = [&](std::size_t i) { return static_cast<std::uint8_t>(d[i] * 16 + d[i + 1]); };
  // Repeats a single digit, as CSS defines the short forms: 8 becomes 0x88, which is 8 * 16 + 8 =
  // 8 * 17 = 136. So #f80 equals #ff8800.
  auto twice = [&](std::size_t i) { return static_cast<std::uint8_t>(d[i] * 17); };
  switch (digits.size()) {
    case 3:
      return Color{twice(0), twice(1), twice(2), 255};
    case 4:
      return Color{twice(0), twice(1), twice(2), twice(3)};
    case 6:
      return Color{pair(0), pair(2), pair(4), 255};
    case 8:
      return Color{pair(0), pair(2), pair(4), pair(6)};
    default:
      return std::nullopt;
  }
}

// Accepts a number only if it fills the whole text between outer spaces: "12px" fails because
// reading stops at the p. from_chars ignores the locale and takes no plus sign, so "+5" fails too.
std::optional<double> parse_number(std::string_view text) {
  while (!text.empty() && dom::is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && dom::is_space(text.back())) text.remove_suffix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", which isfinite turns away before they reach the
  // rounding in channel.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Maps a number or percentage to a byte, rounding before clamping: 300 becomes 255, -5 becomes 0,
// and 20% becomes 20 * 2.55 = 51.
std::uint8_t channel(double value, bool percent) {
  double scaled = percent ? value * 2.55 : value;
  return static_cast<std::uint8_t>(std::clamp(std::lround(scaled), 0L, 255L));
}

// rgb(r, g, b) and rgba(r, g, b, a); channels as numbers or percentages.
std::optional<Color> parse_function(std::string_view body, bool with_alpha) {
  std::array<std::string_view, 4> parts;
  std::size_t count = 0;
  while (count < parts.size()) {
    auto comma = body.find(',');
    parts[count++] = body.substr(0, comma);
    if (comma == std::string_view::npos) break;
    body.remove_prefix(comma + 1);
  }
  if (count != (with_alpha ? 4u : 3u)) return std::nullopt;
  Color color;
  std::array<std::uint8_t*, 3> channels{&color.r, &color.g, &color.b};
  for (std::size_t i = 0; i < 3; ++i) {
    std::string_view part = parts[i];
    while (!part.empty() && dom::is_space(part.back())) part.remove_suffix(1);
    // Trailing spaces had to go first, or the % in "50% , 0, 0" would not be the last character.
    // Each channel is judged alone, so numbers and percentages may be mixed.
    bool percent = !part.empty() && part.back() == '%';
    auto value = parse_number(percent ? part.substr(0, part.size() - 1) : part);
    if (!value) return std::nullopt;
    *channels[i] = channel(*value, percent);
  }
  if (with_alpha) {
    auto alpha = parse_number(parts[3]);
    if (!alpha) return std::nullopt;
    // Alpha is a plain number from 0 to 1, clamped before scaling: 0.5 gives 127.5, rounded to
    // 128, and 2 counts as 1. A percentage here has already failed in parse_number.
    color.a = channel(std::clamp(*alpha, 0.0, 1.0) * 255, false);
  }
  return color;
}

}  // namespace

const PropertyInfo& property_info(Property property) {
  return kProperties[static_cast<std::size_t>(property)];
}

std::optional<Property> property_from_name(std::string_view name) {
  // Built on the first call, which C++ makes thread-safe for a local static. The keys point at the
  // table's string literals, so they outlive the map. Lookup is exact: "Color" is not found.
  static const std::unordered_map<std::string_view, Property> kByName = [] {
    std::unordered_map<std::string_view, Property> map;
    for (std::size_t i = 0; i < kProperties.size(); ++i)
      map.emplace(kProperties[i].name, static_cast<Property>(i));
    return map;
  }();
  auto it = kByName.find(name);
  if (it == kByName.end()) return std::nullopt;
  return it->second;
}

// Surrounding spaces are not trimmed, so " red" is refused; letter case does not matter in any
// form.
std::optional<Color> parse_color(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() == '#') return parse_hex(text.substr(1));
  std::string lower(text);
  // tolower is undefined for most negative values, which a plain char holding a non-ASCII byte can
  // have; hence the cast to unsigned char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "transparent") return Color{0, 0, 0, 0};
  for (const auto& named : kNamedColors) {
    if (named.name == lower) return from_rgb(named.rgb);
  }
  for (bool alpha : {false, true}) {
    std::string_view prefix = alpha ? "rgba(" : "rgb(";
    // The bracket in the prefix keeps the forms apart: "rgba(" does not start with "rgb(". The
    // body lies between the brackets, so "rgb(1,2,3)" hands on 10 - 4 - 1 = 5 characters, a view
    // into lower, which lives until the Color is returned.
    if (lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0 && lower.back() == ')')
      return parse_function(std::string_view(lower).substr(prefix.size(), lower.size() - prefix.size() - 1),
                            alpha);
  }
  return std::nullopt;
}

}  // namespace engine::css
