/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, including that malformed input
 * becomes U+FFFD and does not stop the conversion.
 */
#include "tecore/util/utf.h"

#include <gtest/gtest.h>

namespace {

using TeCore::utf16_to_utf8;
using TeCore::utf8_to_utf16;

TEST(Utf, RoundTripsValidText) {
  const std::string samples[] = {"", "plain ascii", "短信 登出", "emoji \xF0\x9F\x98\x80 end",
                                 std::string("nul\0inside", 10)};
  for (const auto& sample : samples) EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(sample)), sample);
}

TEST(Utf, EncodesSurrogatePairs) {
  // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, go onto 0xD800 and its lower ten,
  // 0x200, onto 0xDC00.
  EXPECT_EQ(utf8_to_utf16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
}

TEST(Utf, ReplacesMalformedInput) {
  struct Case {
    std::string input;
    std::u16string expected;
  };
  // The number of marks matters: C0 cannot lead, so C0 AF gives two, while E0 80 AF gives one for
  // all three bytes.
  const Case cases[] = {
      {"\x80", u"\uFFFD"},              // stray continuation byte
      {"a\xC3", u"a\uFFFD"},            // truncated sequence at the end
      {"\xC3(", u"\uFFFD("},            // lead byte followed by a non-continuation
      {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong '/' (C0 can never lead)
      {"\xE0\x80\xAF", u"\uFFFD"},      // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},  // above U+10FFFF
      {"\xFF\xFE", u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_to_utf16(c.input), c.expected) << c.input;
}

TEST(Utf, ReplacesUnpairedSurrogates) {
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD800}), "\xEF\xBF\xBD");
  // The expected literal is split because a hex escape would otherwise take the following "a" as
  // another digit.
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xDC00, u'a'}),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(utf16_to_utf8(std::u16string{u'a', 0xD800, u'b'}),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
