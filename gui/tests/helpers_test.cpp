// The small helpers: relative time texts, colours from pages, the link opener
// and the delete confirmation. (The number key is the core's, tested there.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/color_reader.h"
#include "base/confirm_delete.h"
#include "base/shell_open.h"
#include "common/smart_time.h"
#include "tecore/util/date_time_util.h"
#include "tecore/util/utf.h"

namespace TeGui {
namespace {

using TeCore::DateTimeUtil;

// Noon, so that an hour either way stays on the same day.
constexpr std::int64_t kNow = 1'700'000'000 / 86400 * 86400 + 12 * 3600;
// Integer division drops the part of the day that has passed: 1700000000 / 86400 is 19675 whole
// days, and adding twelve hours makes kNow 1699963200.
std::int64_t fixed_now() { return kNow; }

class SmartTimeText : public ::testing::Test {
 protected:
  void SetUp() override { DateTimeUtil::setNowSource(&fixed_now); }
  // The source is set through a static call and would outlast the fixture, so the fixed clock is
  // taken out after each test.
  void TearDown() override { DateTimeUtil::setNowSource(nullptr); }

  // A negative seconds_ago lands after kNow, which is how the future cases are built.
  static std::string text_at(std::int64_t seconds_ago) {
    return TeCore::utf16_to_utf8(smart_time_text(static_cast<std::uint32_t>(kNow - seconds_ago)));
  }
  static std::string base_at(std::int64_t seconds_ago) {
    return DateTimeUtil::getSmartDateTimeStr(static_cast<std::uint32_t>(kNow - seconds_ago));
  }
};

TEST_F(SmartTimeText, CountsMinutesThenHoursThenDaysUpToThirty) {
  struct Case {
    std::int64_t ago;
    std::string suffix;
  };
  // Counts round down and the unit changes late: 90 minutes are still minutes, 25 hours are 1 day,
  // and from 30 days on the suffix is gone.
  const std::vector<Case> cases = {
      {59 * 60, " (59分钟前)"},   {90 * 60, " (90分钟前)"}, {2 * 3600, " (2小时前)"},
      {23 * 3600, " (23小时前)"}, {25 * 3600, " (1天前)"},  {29 * 86400, " (29天前)"},
      {30 * 86400, ""},           {45 * 86400, ""},
  };
  // Comparing against base_at ties the test to the suffix alone, whatever form the base text
  // takes.
  for (const Case& c : cases) EXPECT_EQ(text_at(c.ago), base_at(c.ago) + c.suffix) << c.ago;
}

TEST_F(SmartTimeText, FutureTimeGivesTheBaseAlone) {
  for (std::int64_t ahead : {3 * 60, 59 * 60, 3 * 3600}) EXPECT_EQ(text_at(-ahead), base_at(-ahead)) << ahead;
}

TEST(ColorReader, ReadsEveryFormAndFallsBackOnTheRest) {
  // Four distinct non-zero values, so a fallback cannot be mistaken for a parsed colour or for
  // components left at zero.
  const color_record fallback{1, 2, 3, 4};
  struct Case {
    const char* text;
    color_record expected;
  };
  // A short form's digit fills the high half of its byte only: f gives 0xf0 = 240, not 255, and a
  // gives 160. In rgb(), values above the range stop at 255 and components left out are 0.
  const std::vector<Case> cases = {
      {"#f00", {240, 0, 0, 0}},
      {"#fff", {240, 240, 240, 0}},
      {"#abcd", {160, 176, 192, 208}},
      {"#a1b2c3", {0xa1, 0xb2, 0xc3, 0}},
      {"#a1b2c3d4", {0xa1, 0xb2, 0xc3, 0xd4}},
      {"#12345", fallback},
      {"#ggg", fallback},
      {"rgb(100%, 0, 0)", {255, 0, 0, 0}},
      {"rgb( 10, 20 ,30, 40)", {10, 20, 30, 40}},
      {"rgb(300, 1000%, 7)", {255, 255, 7, 0}},
      {"rgb(5)", {5, 0, 0, 0}},
      {"rgba(1, 2, 3, 4)", fallback},
      {"red", fallback},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_color(c.text, fallback), c.expected) << c.text;
}

TEST(ColorReader, PackedDefaultHasRedLowest) {
  EXPECT_EQ(color_from_packed(0xff000000u), (color_record{0, 0, 0, 255}));
  // The lowest byte is red and the highest is the fourth component, so 0x04030201 unpacks to 1, 2,
  // 3, 4.
  EXPECT_EQ(color_from_packed(0x04030201u), (color_record{1, 2, 3, 4}));
}

class ShellOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    set_link_launcher([this](const std::string& url) { opened.push_back(url); });
  }
  // The launcher captures this fixture, so it must be removed before the fixture is destroyed.
  void TearDown() override { set_link_launcher({}); }
  std::vector<std::string> opened;
};

TEST_F(ShellOpen, OnlyWebLinksReachTheDesktop) {
  for (const char* url : {"http://example.test/a?b=c", "HTTPS://example.test/", "file:///etc/passwd",
                          "telnet://host", "\\\\host\\share", "https://example.test/\"onload", "http://",
                          "/usr/bin/xterm", "javascript:alert(1)"})
    shell_open(url);
  // Comparing the whole list also proves the refusals: a refused address leaves no entry, and an
  // accepted one arrives unchanged, capitals included.
  EXPECT_EQ(opened, (std::vector<std::string>{"http://example.test/a?b=c", "HTTPS://example.test/"}));
}

TEST(ConfirmDelete, AsksWithTheNameAndDeletesOnlyOnYes) {
  std::vector<question> asked;
  bool answer = true;
  set_question_box([&](const question& q) {
    asked.push_back(q);
    return answer;
  });
  // The %s%d in the name must come out literally in the question, which shows that the name is
  // never used as a format string.
  EXPECT_TRUE(confirm_delete(7, u"张三%s%d"));
  answer = false;
  EXPECT_FALSE(confirm_delete(7, u"家人"));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].owner, 7u);
  EXPECT_EQ(asked[0].text, u"确定删除 张三%s%d?");
  EXPECT_EQ(asked[0].caption, u"删除");
  // The box holds references to asked and answer, so it is removed before they go out of scope.
  set_question_box({});
  EXPECT_FALSE(confirm_delete(7, u"家人"));  // no box, no delete
}

}  // namespace
}  // namespace TeGui
