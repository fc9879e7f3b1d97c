#pragma once
// Time texts and day arithmetic for message lists and conversations. Times
// are seconds since 1970; texts use the local time zone (TZ).

#include <cstdint>
#include <string>

namespace TeCore {

class DateTimeUtil {
 public:
  // strftime formats for getDateTimeStr.
  static constexpr const char* FMT_TIME = "%H:%M";
  static constexpr const char* FMT_DATE = "%y/%m/%d";
  static constexpr const char* FMT_DATETIME = "%y/%m/%d %H:%M";
  static constexpr const char* FMT_MON_DAY = "%m/%d";

  static constexpr int SECONDS_IN_DAY = 86400;
  static constexpr int SECONDS_IN_HR = 3600;
  static constexpr int SECONDS_IN_MIN = 60;
  static constexpr int MINUTES_IN_HOUR = 60;
  static constexpr int HOURS_IN_DAY = 24;

  // Source of "now" in seconds since 1970. Tests fix it; nullptr restores the
  // system clock. Safe to call from any thread.
  using NowSource = int64_t (*)();
  static void setNowSource(NowSource source);
  static int64_t now();

  // strftime of the local time of t; empty when t cannot be converted or the
  // text does not fit in 79 characters.
  static std::string getDateTimeStr(const char* format, int64_t t);
  // A message time as lists show it: "%H:%M" today, "%m/%d" on another day
  // of this year, "%y/%m/%d" in another year.
  static std::string getSmartDateTimeStr(uint32_t t);

  // Same local year and day of the year (as now, for isToday).
  static bool isToday(int64_t t);
  static bool isSameDay(int64_t a, int64_t b);

  // Whole days, hours or minutes from t to now, truncated toward zero; a time
  // in the future gives 0 or a negative count.
  static int daysAgo(int64_t t);
  static int hoursAgo(int64_t t);
  static int minsAgo(int64_t t);
};

}  // namespace TeCore
