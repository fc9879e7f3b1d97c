/*
 * Checks percent-encoding of UTF-16 text, whose UTF-8 bytes are escaped one by one, and of byte
 * strings.
 */
#include "tecore/util/percent_encode.h"

#include <gtest/gtest.h>

namespace {

TEST(PercentEncode, EverythingButUnreservedCharactersIsEscaped) {
  const struct {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"AZaz09-._~", "AZaz09-._~"},
      {u"+86 138", "%2B86%20138"},
      {u"a&b=c#d?e/f%", "a%26b%3Dc%23d%3Fe%2Ff%25"},
      {u"\r\n\t", "%0D%0A%09"},
      {u"张", "%E5%BC%A0"},
      {u"\U0001F600", "%F0%9F%98%80"},
      {u"a\xD800", "a%EF%BF%BD"},  // an unpaired surrogate
      {std::u16string(u"a\0b", 3), "a%00b"},
      {u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TeCore::percent_encode(c.in), c.out) << c.out;
  // The byte overload does not repair invalid UTF-8: FF and 80 are escaped as they stand.
  EXPECT_EQ(TeCore::percent_encode(std::string_view("\xFF\x80 ")), "%FF%80%20");
}

}  // namespace
