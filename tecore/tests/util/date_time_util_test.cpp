/*
 * Tests the date helpers with a clock and a time zone that the test controls. The fixture sets
 * UTC+8 and installs fixed_now, which returns g_now, so a test moves time by assigning that
 * variable. The cases cluster around local midnight, where calendar days and elapsed time
 * disagree. One test runs without the fixture to check the system clock.
 */
#include "tecore/util/date_time_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

using TeCore::DateTimeUtil;

// Shared by the tests and reset in SetUp, so a value left by one does not reach the next.
int64_t g_now = 0;
int64_t fixed_now() { return g_now; }

// 2024-03-01 00:30:00 in UTC+8: half an hour after a day (and month) boundary.
constexpr int64_t kMarch1st0030 = 1709224200;
// 2025-01-01 00:05:00 in UTC+8.
constexpr int64_t kNewYear0005 = 1735661100;
constexpr int64_t kMin = 60, kHour = 3600, kDay = 86400;

class DateTimeUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // POSIX zone strings count westward as positive, so -8 means eight hours east of UTC.
    set_zone("CST-8");  // UTC+8 without daylight saving; needs no zone files
    g_now = kMarch1st0030;
    DateTimeUtil::setNowSource(fixed_now);
  }
  // Only the clock is put back; the zone is set anew by the next SetUp.
  void TearDown() override { DateTimeUtil::setNowSource(nullptr); }
  static void set_zone(const char* tz) {
    setenv("TZ", tz, 1);
    // Makes the C library read the changed TZ.
    tzset();
  }
};

TEST_F(DateTimeUtilTest, RelativeTextsAndCountsAcrossADayBoundary) {
  // The text is the time for today, month and day within the same year, and a two-digit year in
  // front otherwise. The counts measure elapsed time and not calendar days: two hours before 00:30
  // is yesterday, yet gives 0 days. They drop the remainder, so 3 days and 1 hour give 3, 73 and
  // 4380, and 59 seconds ahead gives 0 minutes, not -1.
  const struct {
    int64_t now, t;
    const char* smart;
    int days, hours, mins;
    bool today;
  } cases[] = {
      {kMarch1st0030, kMarch1st0030, "00:30", 0, 0, 0, true},
      {kMarch1st0030, kMarch1st0030 - 10 * kMin, "00:20", 0, 0, 10, true},
      {kMarch1st0030, kMarch1st0030 - 30 * kMin, "00:00", 0, 0, 30, true},
      {kMarch1st0030, kMarch1st0030 - 31 * kMin, "02/29", 0, 0, 31, false},  // yesterday, 23:59
      {kMarch1st0030, kMarch1st0030 - 59 * kMin, "02/29", 0, 0, 59, false},
      {kMarch1st0030, kMarch1st0030 - 2 * kHour, "02/29", 0, 2, 120, false},
      {kMarch1st0030, kMarch1st0030 - 23 * kHour, "02/29", 0, 23, 1380, false},
      {kMarch1st0030, kMarch1st0030 - kDay, "02/29", 1, 24, 1440, false},
      {kMarch1st0030, kMarch1st0030 - 3 * kDay - kHour, "02/26", 3, 73, 4380, false},
      {kMarch1st0030, kMarch1st0030 + 2 * kHour, "02:30", 0, -2, -120, true},  // in the future
      {kMarch1st0030, kMarch1st0030 + 59, "00:30", 0, 0, 0, true},
      {kNewYear0005, kNewYear0005 - 15 * kMin, "24/12/31", 0, 0, 15, false},
      {kNewYear0005, kNewYear0005 - 400 * kDay, "23/11/28", 400, 9600, 576000, false},
  };
  for (const auto& c : cases) {
    g_now = c.now;
    // Names the failing row by its offset from now in seconds.
    SCOPED_TRACE(c.t - c.now);
    EXPECT_EQ(DateTimeUtil::getSmartDateTimeStr(static_cast<uint32_t>(c.t)), c.smart);
    EXPECT_EQ(DateTimeUtil::daysAgo(c.t), c.days);
    EXPECT_EQ(DateTimeUtil::hoursAgo(c.t), c.hours);
    EXPECT_EQ(DateTimeUtil::minsAgo(c.t), c.mins);
    EXPECT_EQ(DateTimeUtil::isToday(c.t), c.today);
  }
}

TEST_F(DateTimeUtilTest, SameDayComparesLocalYearAndDay) {
  const int64_t last_minute = kMarch1st0030 - 31 * kMin;  // 2024-02-29 23:59 local
  EXPECT_FALSE(DateTimeUtil::isSameDay(last_minute, last_minute + 2 * kMin));
  // Goes from 23:59 back to 00:01, nearly the full length of one day.
  EXPECT_TRUE(DateTimeUtil::isSameDay(last_minute, last_minute - 23 * kHour - 58 * kMin));
  // Because of the leap day, 365 days earlier is 2 March 2023. Both dates have the zero-based day
  // number 60 in their year, so only comparing the year keeps them apart.
  EXPECT_FALSE(DateTimeUtil::isSameDay(kMarch1st0030, kMarch1st0030 - 365 * kDay));  // same day a year before
  set_zone("UTC0");  // 2024-02-29 15:59 and 16:01 in UTC
  EXPECT_TRUE(DateTimeUtil::isSameDay(last_minute, last_minute + 2 * kMin));
}

TEST_F(DateTimeUtilTest, FormatsUseTheLocalZone) {
  EXPECT_EQ(DateTimeUtil::getDateTimeStr(DateTimeUtil::FMT_DATETIME, kMarch1st0030), "24/03/01 00:30");
  EXPECT_EQ(DateTimeUtil::getDateTimeStr(DateTimeUtil::FMT_TIME, kMarch1st0030), "00:30");
  EXPECT_EQ(DateTimeUtil::getDateTimeStr(DateTimeUtil::FMT_DATE, kMarch1st0030), "24/03/01");
  EXPECT_EQ(DateTimeUtil::getDateTimeStr(DateTimeUtil::FMT_MON_DAY, kMarch1st0030), "03/01");
  set_zone("UTC0");
  // The same instant, eight hours earlier on the wall clock and thus still in February.
  EXPECT_EQ(DateTimeUtil::getDateTimeStr(DateTimeUtil::FMT_DATETIME, kMarch1st0030), "24/02/29 16:30");
}

TEST_F(DateTimeUtilTest, UnformattableInputGivesEmptyText) {
  EXPECT_EQ(DateTimeUtil::getDateTimeStr(nullptr, kMarch1st0030), "");
  // Text without conversions comes out as long as it went in, so 79 characters are the most that
  // fit and 80 already give nothing.
  EXPECT_EQ(DateTimeUtil::getDateTimeStr(std::string(79, 'x').c_str(), 0), std::string(79, 'x'));
  EXPECT_EQ(DateTimeUtil::getDateTimeStr(std::string(80, 'x').c_str(), 0), "");
  // The year of this time is too large for the int in struct tm, so it cannot be broken down.
  EXPECT_EQ(DateTimeUtil::getDateTimeStr("%Y", std::numeric_limits<int64_t>::max()), "");
  // The distance to the smallest int64_t does not even fit an int64_t; the result has to be
  // clamped, not wrapped. A time in the far future clamps at the negative end.
  EXPECT_EQ(DateTimeUtil::daysAgo(std::numeric_limits<int64_t>::min()), std::numeric_limits<int>::max());
  EXPECT_EQ(DateTimeUtil::minsAgo(std::numeric_limits<int64_t>::max()), std::numeric_limits<int>::min());
}

// The year differs from that of the clock, so the long form is used, and its two digits turn 2106
// into 06.
TEST_F(DateTimeUtilTest, SmartTextTakesTheTimeAsUnsigned) {
  // 0xFFFFFFFF is 2106-02-07 14:28:15 in UTC+8, not a time before 1970.
  EXPECT_EQ(DateTimeUtil::getSmartDateTimeStr(0xFFFFFFFFu), "06/02/07");
}

// Uses TEST and not the fixture, so no fixed clock is installed; the reading must lie between two
// direct ones.
TEST(DateTimeUtilClock, DefaultsToTheSystemClock) {
  DateTimeUtil::setNowSource(nullptr);
  const int64_t before = std::time(nullptr);
  const int64_t now = DateTimeUtil::now();
  EXPECT_GE(now, before);
  EXPECT_LE(now, std::time(nullptr));
}

}  // namespace
