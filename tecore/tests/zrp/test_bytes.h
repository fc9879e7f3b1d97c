#pragma once
// Byte fixtures written as hexadecimal text ("0A 00 30"), and frame builders.

#include <cstdint>
#include <string>
#include <string_view>

namespace zrp_test {

// "0A 00 ff" -> the three bytes; blanks are ignored.
inline std::string hex(std::string_view text) {
  std::string out;
  int high = -1;
  for (char c : text) {
    int v = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : -1;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline std::string to_hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

inline std::string le(std::uint32_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

// An incoming frame: Cmd, transaction number, body length, body.
inline std::string frame(int cmd, std::uint32_t trans_id, const std::string& body) {
  return le(static_cast<std::uint32_t>(cmd), 2) + le(trans_id, 4) +
         le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// A string16 of ASCII text.
inline std::string s16(std::string_view ascii) {
  std::string out = le(static_cast<std::uint32_t>(ascii.size() * 2), 2);
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// A string16 of any UTF-16 text.
inline std::string s16(std::u16string_view text) {
  std::string out = le(static_cast<std::uint32_t>(text.size() * 2), 2);
  for (char16_t unit : text) out += le(unit, 2);
  return out;
}

inline std::string s8(std::string_view ascii) {
  std::string out = le(static_cast<std::uint32_t>(ascii.size() * 2), 1);
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

}  // namespace zrp_test
