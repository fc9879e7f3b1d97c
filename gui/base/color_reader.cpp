/*
 * Reads colour texts into four 8-bit channels. color_from_string fetches an element's setting and
 * hands it to parse_color, which picks the hash or the rgb reader by the text's start. The hash
 * reader rejects malformed digits, so the fallback is used; the rgb reader rejects nothing and
 * reads what it cannot understand as 0.
 */
#include "base/color_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/element_settings.h"

namespace TeGui {
namespace {

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Each channel from `width` hex digits; a one-digit channel is multiplied by
// 16 ("#fff" is 240 each), as the pages were drawn with.
std::optional<std::array<int, 4>> read_hex(std::string_view digits, std::size_t width) {
  // Channels the text does not give stay 0, so "#ff8000" yields 255, 128, 0 with alpha 0.
  std::array<int, 4> channels{};
  for (std::size_t i = 0; i * width < digits.size(); ++i) {
    int value = 0;
    for (std::size_t d = 0; d < width; ++d) {
      auto digit = hex_digit(digits[i * width + d]);
      if (!digit) return std::nullopt;
      value = value * 16 + *digit;
    }
    channels[i] = width == 1 ? value * 16 : value;
  }
  return channels;
}

color_record from_channels(const std::array<int, 4>& c) {
  // The limit comes before the cast, which would otherwise wrap 256 to 0.
  auto byte = [](int v) { return static_cast<std::uint8_t>(std::min(v, 255)); };
  return {byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3])};
}

std::optional<color_record> parse_hash(std::string_view digits) {
  std::size_t width = 0;
  // The digit count, without the "#", fixes the width of a channel. These four lengths also
  // guarantee read_hex whole channels and no more than four of them.
  switch (digits.size()) {
    case 3:
    case 4:
      width = 1;
      break;
    case 6:
    case 8:
      width = 2;
      break;
    default:
      return std::nullopt;
  }
  auto channels = read_hex(digits, width);
  if (!channels) return std::nullopt;
  return from_channels(*channels);
}

// One item: blanks, then decimal digits, an optional "%" scales to 255.
int read_rgb_item(std::string_view item) {
  std::size_t i = 0;
  while (i < item.size() && (item[i] == ' ' || item[i] == '\t')) ++i;
  long value = 0;
  while (i < item.size() && item[i] >= '0' && item[i] <= '9') {
    // Capping at every digit keeps a long number from overflowing, here and in the percent step
    // below.
    value = std::min(value * 10 + (item[i] - '0'), 100000L);
    ++i;
  }
  // Integer division rounds down: "50%" gives 50 * 255 / 100 = 127.
  if (i < item.size() && item[i] == '%') value = value * 255 / 100;
  return static_cast<int>(std::min(value, 255L));
}

color_record parse_rgb(std::string_view items) {
  std::array<int, 4> channels{};
  // Missing items stay 0 and items after the fourth are ignored: "255, 50%" gives 255, 127, 0, 0.
  for (std::size_t n = 0; n < channels.size() && !items.empty(); ++n) {
    std::size_t comma = items.find(',');
    channels[n] = read_rgb_item(items.substr(0, comma));
    items = comma == std::string_view::npos ? std::string_view{} : items.substr(comma + 1);
  }
  return from_channels(channels);
}

}  // namespace

color_record color_from_packed(std::uint32_t packed) {
  // Each cast keeps the low 8 bits: 0x80402010 gives red 16, green 32, blue 64 and alpha 128.
  return {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
          static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 24)};
}

color_record parse_color(std::string_view text, color_record fallback) {
  if (text.starts_with('#')) return parse_hash(text.substr(1)).value_or(fallback);
  // The 5 is "rgb(" plus ")". Both tests passing means at least 5 characters, so the subtraction
  // cannot go below zero.
  if (text.starts_with("rgb(") && text.ends_with(')')) return parse_rgb(text.substr(4, text.size() - 5));
  return fallback;
}

color_record color_from_string(const engine::dom::Element& element, std::string_view style_name,
                               std::uint32_t fallback) {
  color_record defaults = color_from_packed(fallback);
  auto text = setting_text(element, style_name);
  return text ? parse_color(*text, defaults) : defaults;
}

}  // namespace TeGui
