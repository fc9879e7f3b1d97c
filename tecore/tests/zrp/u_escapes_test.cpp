// "\u" escapes inside the UTF-16LE bytes of a field value.

#include "tecore/zrp/u_escapes.h"

#include <gtest/gtest.h>

#include "test_bytes.h"

namespace {

using TeCore::Zrp::decode_u_escapes;
using zrp_test::hex;
using zrp_test::to_hex;

std::string le_bytes(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) out += zrp_test::le(u, 2);
  return out;
}

TEST(UEscapes, DecodesEscapesAndCopiesTheRest) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"one escape", le_bytes(u"\\u0041"), hex("41 00")},
      {"escape inside text", le_bytes(u"x\\u0041y"), le_bytes(u"xAy")},
      {"two escapes in a row", le_bytes(u"\\u4F60\\u597d"), le_bytes(u"\u4F60\u597D")},
      {"no escapes", le_bytes(u"plain"), le_bytes(u"plain")},
      {"empty", "", ""},
      {"not hexadecimal gives unit 0", le_bytes(u"a\\u00zzb"), le_bytes(std::u16string(u"a\0b", 3))},
      {"escape too close to the end is copied", le_bytes(u"ab\\u00"), le_bytes(u"ab\\u00")},
      {"lone last byte after an escape is dropped", le_bytes(u"\\u0041") + hex("07"), hex("41 00")},
      {"a lone byte is dropped", hex("41"), ""},
      // 5C 00 75 00 at an odd offset straddles units 5C41, 7500, ...: not an escape.
      {"no match across code units", hex("41 5C 00 75 00 30 00 30 00 34 00 31 00 00"),
       hex("41 5C 00 75 00 30 00 30 00 34 00 31 00 00")},
  };
  for (const Case& c : cases) EXPECT_EQ(to_hex(decode_u_escapes(c.input)), to_hex(c.expected)) << c.name;
}

TEST(UEscapes, NeverReadsPastTheInput) {
  // Every prefix of an escaped text decodes without touching bytes beyond it
  // (the sanitizer builds check the reads).
  const std::string text = le_bytes(u"a\\u0041\\u0042");
  for (std::size_t n = 0; n <= text.size(); ++n) {
    std::string prefix(text.data(), n);  // its own allocation, exactly n bytes
    EXPECT_LE(decode_u_escapes(prefix).size(), n);
  }
}

}  // namespace
