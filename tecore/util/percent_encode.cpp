/*
 * Percent-encodes text byte by byte, leaving unreserved ASCII characters as they are. UTF-16 input
 * is converted to UTF-8 first, so 'é' becomes %C3%A9.
 */
#include "tecore/util/percent_encode.h"

#include "tecore/util/utf.h"

namespace TeCore {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string percent_encode(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  for (const char each : utf8) {
    // Without the unsigned cast, bytes from 0x80 up could be negative and index outside kHex.
    const auto c = static_cast<unsigned char>(each);
    if (is_unreserved(c)) {
      out.push_back(each);
      continue;
    }
    out += {'%', kHex[c >> 4], kHex[c & 0xF]};
  }
  return out;
}

std::string percent_encode(std::u16string_view text) { return percent_encode(utf16_to_utf8(text)); }

}  // namespace TeCore
