/*
 * Checks the byte-wise widening and narrowing of strings, which is no character set conversion,
 * and the escaping of HTML text.
 */
#include "tecore/util/string_util.h"

#include <gtest/gtest.h>

namespace {

using TeCore::StringUtil;

TEST(StringUtil, WidensEachByteAsSignedValue) {
  const std::string bytes{'A', '\x7F', '\x80', '\xFF', '\0'};
  // Sign extension turns 0x80 into 0xFF80, while 0x7F stays 0x7F.
  EXPECT_EQ(StringUtil::StringToWString(bytes), (std::u16string{u'A', 0x7F, 0xFF80, 0xFFFF, 0}));
}

TEST(StringUtil, NarrowsEachUnitToItsLowByte) {
  EXPECT_EQ(StringUtil::WStringToString(std::u16string{u'A', 0x4E2D, 0xFF80, 0x0100}),
            (std::string{'A', '\x2D', '\x80', '\0'}));
}

TEST(StringUtil, RoundTripKeepsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Narrowing drops the upper byte that widening filled, so 0x80 goes to 0xFF80 and back.
  EXPECT_EQ(StringUtil::WStringToString(StringUtil::StringToWString(all)), all);
}

TEST(StringUtil, HtmlEncodeEscapesEachCharacterOnce) {
  const struct {
    std::u16string text, html;
  } cases[] = {
      {u"", u""},
      {u"plain 中文", u"plain 中文"},
      {u"<&", u"&lt;&amp;"},
      {u"a<b>&c", u"a&lt;b&gt;&amp;c"},
      {u"&amp;", u"&amp;amp;"},
      {u"&&<<>>", u"&amp;&amp;&lt;&lt;&gt;&gt;"},
      {u"\"'", u"\"'"},
  };
  // Existing entities are not recognised, so the ampersand of "&amp;" is escaped again.
  for (const auto& c : cases) EXPECT_EQ(StringUtil::html_encode(c.text), c.html);
}

}  // namespace
