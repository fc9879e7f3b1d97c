#include "tecore/zrp/u_escapes.h"

#include <cstddef>
#include <cstdint>

#include "util/text_scan.h"

namespace TeCore::Zrp {
namespace {

constexpr std::size_t kUnit = 2;
constexpr std::size_t kMarkerBytes = 2 * kUnit;  // "\u"
constexpr std::size_t kDigitBytes = 4 * kUnit;   // four hexadecimal units
constexpr std::size_t kEscapeBytes = kMarkerBytes + kDigitBytes;

bool is_marker(const std::string& bytes, std::size_t at) {
  return bytes[at] == '\\' && bytes[at + 1] == '\0' && bytes[at + 2] == 'u' && bytes[at + 3] == '\0';
}

// The four units after the marker, each narrowed to its low byte, as one
// hexadecimal number; any other text counts as 0.
std::uint16_t escape_value(const std::string& bytes, std::size_t digits) {
  unsigned value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    int digit = Util::hex_digit_value(bytes[digits + i * kUnit]);
    if (digit < 0) return 0;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::string decode_u_escapes(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  // Only code-unit boundaries are searched: a match at an odd offset would
  // straddle two units and is not the text "\u".
  for (std::size_t at = 0; at + kEscapeBytes <= bytes.size(); at += kUnit) {
    if (!is_marker(bytes, at)) continue;
    out.append(bytes, pos, at - pos);
    std::uint16_t unit = escape_value(bytes, at + kMarkerBytes);
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
    pos = at + kEscapeBytes;
    at = pos - kUnit;
  }
  // The rest (an escape too close to the end included) is copied as it is;
  // a lone last byte is dropped.
  if (bytes.size() - pos >= kUnit) out.append(bytes, pos, std::string::npos);
  return out;
}

}  // namespace TeCore::Zrp
