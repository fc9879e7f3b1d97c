/*
 * Turns page attributes, style properties and control values into text or integers. Number reading
 * goes through one lenient parser, so " -12px" gives -12 from a setting and from a text value
 * alike.
 */
#include "base/element_settings.h"

#include <algorithm>
#include <climits>

#include "engine/css/style_engine.h"
#include "tecore/util/utf.h"

namespace TeGui {

std::optional<std::string> setting_text(const engine::dom::Element& element, std::string_view style_name) {
  std::string_view attribute_name = style_name;
  // "-btnid" is looked up as attribute "btnid" first, then as style property "-btnid".
  if (attribute_name.starts_with('-')) attribute_name.remove_prefix(1);
  if (auto attribute = element.get_attribute(attribute_name)) return attribute;
  return engine::css::style_value(element, style_name);
}

std::optional<int> parse_leading_int(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long long value = 0;
  std::size_t digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
    // For "99999999999" the value stops at 9999999999, already past INT_MAX, and the result is
    // INT_MAX; the remaining digits are only counted.
    if (value <= INT_MAX) value = value * 10 + (text[at] - '0');  // saturates instead of overflowing
  }
  // Catches empty text, a lone sign and text such as "px".
  if (digits == 0) return std::nullopt;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int get_int_setting(const engine::dom::Element& element, std::string_view style_name, int fallback) {
  // An attribute without a readable number yields `fallback`; the style property is not tried
  // after it.
  auto text = setting_text(element, style_name);
  if (!text) return fallback;
  return parse_leading_int(*text).value_or(fallback);
}

std::u16string value_text(const engine::events::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return TeCore::utf8_to_utf16(*text);
  return {};
}

std::optional<int> value_int(const engine::events::Value& value) {
  // Out-of-range numbers are clamped, as the parser does for text.
  if (const auto* number = std::get_if<std::int64_t>(&value))
    return static_cast<int>(std::clamp<std::int64_t>(*number, INT_MIN, INT_MAX));
  if (const auto* text = std::get_if<std::string>(&value)) return parse_leading_int(*text);
  return std::nullopt;
}

}  // namespace TeGui
