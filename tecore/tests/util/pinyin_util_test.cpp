#include "tecore/util/pinyin_util.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using TeCore::PinYinUtil;

TEST(PinYinUtil, MatchTable) {
  const struct {
    std::u16string pinyin, query;
    bool matches;
  } cases[] = {
      // Initials, letters later in a syllable, and a later syllable's start.
      {u"zhang san", u"zs", true},
      {u"zhang san", u"zg", true},
      {u"zhang san", u"zhs", true},
      {u"zhang san", u"s", true},
      {u"zhang san", u"zhangsan", true},
      {u"zhang san", u"zan", true},
      {u"zhang san", u"zsn", true},
      {u"zhang san", u"z s", true},
      // The first letter must start a syllable; order counts; no case folding.
      {u"zhang san", u"h", false},
      {u"zhang san", u"sz", false},
      {u"zhang san", u"an", false},
      {u"zhang san", u"zz", false},
      {u"zhang san", u"ZS", false},
      {u"zhang san", u"zsx", false},
      {u"zhang san", u"zhangsann", false},
      // Empty and blank queries; empty pinyin.
      {u"zhang san", u"", true},
      {u"zhang san", u"   ", true},
      {u"", u"", true},
      {u"", u"z", false},
      {u"", u" ", false},
      // Letters may be used once only: two l and two i need two i after the second l.
      {u"zhao li li", u"llii", false},
      {u"zhao li li", u"lili", true},
      {u"zhao li li", u"ll", true},
      {u"zhao li li", u"lll", false},
      {u"zhao li li", u"zli", true},
      {u"zhao li li", u"zhaolili", true},
      {u"zhao li li", u"zhaoo", false},
      // A letter that fits the current syllable may have to start the next one instead.
      {u"xa ab", u"xab", true},
      {u"xa ab", u"xb", false},
      {u"wang xiao ming", u"wxm", true},
      {u"wang xiao ming", u"wm", true},
      {u"wang xiao ming", u"xming", true},
      {u"wang xiao ming", u"wangm", true},
      {u"wang xiao ming", u"wgxom", true},
      {u"wang xiao ming", u"wgxoi", false},
      {u"wang xiao ming", u"wgxoa", false},
      {u"欧阳 娜娜", u"娜娜", true},
  };
  PinYinUtil util;
  for (const auto& c : cases) {
    EXPECT_EQ(util.match(c.pinyin, c.query), c.matches)
        << std::string(c.pinyin.begin(), c.pinyin.end()) << " / "
        << std::string(c.query.begin(), c.query.end());
  }
}

// The rules written out as a search over every choice of positions.
bool brute_force(const std::u16string& pinyin, const std::u16string& letters, size_t k, size_t prev) {
  if (k == letters.size()) return true;
  for (size_t p = (k == 0 ? 0 : prev + 1); p < pinyin.size(); ++p) {
    if (pinyin[p] != letters[k]) continue;
    const bool syllable_start = p == 0 || pinyin[p - 1] == u' ';
    const bool same_syllable = k > 0 && pinyin.find(u' ', prev) > p - 1;
    if ((syllable_start || same_syllable) && brute_force(pinyin, letters, k + 1, p)) return true;
  }
  return false;
}

TEST(PinYinUtil, AgreesWithExhaustiveSearchOnSmallInputs) {
  std::mt19937 random(7);
  auto pick = [&](const std::u16string& alphabet) { return alphabet[random() % alphabet.size()]; };
  PinYinUtil util;
  for (int round = 0; round < 20000; ++round) {
    std::u16string pinyin, query, letters;
    for (size_t syllables = 1 + random() % 4; syllables > 0; --syllables) {
      if (!pinyin.empty()) pinyin += u' ';
      for (size_t n = 1 + random() % 3; n > 0; --n) pinyin += pick(u"ab");
    }
    for (size_t n = 1 + random() % 5; n > 0; --n) query += pick(u"ab ");
    for (char16_t c : query) {
      if (c != u' ') letters += c;
    }
    ASSERT_EQ(util.match(pinyin, query), brute_force(pinyin, letters, 0, 0))
        << std::string(pinyin.begin(), pinyin.end()) << " / " << std::string(query.begin(), query.end());
  }
}

TEST(PinYinUtil, LongRepeatedInputEndsPromptly) {
  // Each letter can continue at many places; the matcher must not try every
  // combination. 2,000 syllables and a 200-letter query finish in one pass each.
  std::u16string pinyin;
  for (int i = 0; i < 2000; ++i) pinyin += u"aa ";
  const std::u16string query(200, u'a');
  PinYinUtil util;
  EXPECT_TRUE(util.match(pinyin, query));
  EXPECT_FALSE(util.match(pinyin, query + u"b"));
  PinYinUtil copy = util;
  EXPECT_TRUE(copy.match(u"zhang san", u"zs"));
}

}  // namespace
