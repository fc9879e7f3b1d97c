#include "model/u_escapes.h"

#include <cstdint>

namespace TeCore::Mdl::detail {
namespace {

constexpr std::size_t kUnit = 2;
constexpr std::size_t kEscapeBytes = 6 * kUnit;  // "\u" and four digits

char16_t unit_at(const std::string& bytes, std::size_t offset) {
  return static_cast<char16_t>(static_cast<uint8_t>(bytes[offset]) |
                               (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

int hex_digit(char16_t unit) {
  const char c = static_cast<char>(unit & 0xFF);  // each unit is narrowed first
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The unit that the four digits at `offset` name; 0 unless all are hexadecimal.
char16_t escaped_unit(const std::string& bytes, std::size_t offset) {
  unsigned value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const int digit = hex_digit(unit_at(bytes, offset + i * kUnit));
    if (digit < 0) return 0;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<char16_t>(value);
}

}  // namespace

std::string decode_u_escapes_impl(const std::string& bytes) {
  const std::size_t end = bytes.size() - bytes.size() % kUnit;
  std::string out;
  out.reserve(end);
  // Only unit boundaries are searched: a match across two units would split
  // ordinary text (a CJK unit ending in 0x5C, say) into a false escape.
  std::size_t pos = 0;
  while (pos < end) {
    const bool escape =
        pos + kEscapeBytes <= end && unit_at(bytes, pos) == u'\\' && unit_at(bytes, pos + kUnit) == u'u';
    if (!escape) {
      out.append(bytes, pos, kUnit);
      pos += kUnit;
      continue;
    }
    const char16_t unit = escaped_unit(bytes, pos + 2 * kUnit);
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
    pos += kEscapeBytes;
  }
  return out;
}

}  // namespace TeCore::Mdl::detail
