/*
 * Checks a printf-like formatter that takes its arguments as a typed list, so a conversion that
 * does not fit its argument still prints the value and one without an argument stays in the output
 * as written.
 */
#include "tecore/util/format.h"

#include <gtest/gtest.h>

namespace {

using TeCore::format;

TEST(Format, RendersKnownConversions) {
  EXPECT_EQ(format("%d items, %u left, %s", {-3, 7u, "done"}), "-3 items, 7 left, done");
  EXPECT_EQ(format("100%%", {}), "100%");
  EXPECT_EQ(format("-%08x%08x", {0x1234u, 0xABCDEFu}), "-0000123400abcdef");
  EXPECT_EQ(format("%X", {255}), "FF");
  // A negative int shows its 32-bit two's complement in hex, hence eight digits.
  EXPECT_EQ(format("%x", {-1}), "ffffffff");
  // Zero padding goes after the sign, and the sign counts towards the width: -42 in width 5 is
  // -0042.
  EXPECT_EQ(format("[%5d|%-5d|%05d]", {42, 42, -42}), "[   42|42   |-0042]");
  EXPECT_EQ(format("%ld/%lld/%zu", {1L, 2LL, 3UL}), "1/2/3");
  EXPECT_EQ(format("%c", {65}), "A");
}

TEST(Format, MixesWideAndNarrowText) {
  EXPECT_EQ(format(u"共%d条 %s", {5, "短信"}), u"共5条 短信");
  EXPECT_EQ(format("%s/%ls", {std::u16string(u"联系人"), u"x"}), "联系人/x");
}

TEST(Format, LeavesUnfedAndUnknownConversionsAsWritten) {
  const struct {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"%d and %s", "1 and %s"},                             // one argument for two conversions
      {"50% off", "50% off"},                                // stray percent before a blank
      {"ends with %", "ends with %"}, {"%n%p%f", "%n%p%f"},  // conversions the formatter does not know
      {"%99999999d", "%99999999d"},
  };
  for (const auto& c : cases) EXPECT_EQ(format(c.pattern, {1}), c.expected) << c.pattern;
}

TEST(Format, IgnoresSurplusArgumentsAndMismatchedTypes) {
  EXPECT_EQ(format("%s", {"a", "b"}), "a");
  EXPECT_EQ(format("%d", {"text"}), "text");
  EXPECT_EQ(format("%s", {12}), "12");
}

}  // namespace
