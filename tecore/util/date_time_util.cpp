/*
 * Turns epoch seconds into local-time text, day comparisons and elapsed counts. Whatever needs the
 * present moment takes it from now(), which asks an installed source first and the system clock
 * otherwise, so setting a source shifts those results together. A time with no local calendar form
 * gives an empty string or false.
 */
#include "tecore/util/date_time_util.h"

#include <atomic>
#include <ctime>
#include <limits>
#include <optional>

namespace TeCore {
namespace {

std::atomic<DateTimeUtil::NowSource> g_now_source{nullptr};

std::optional<std::tm> local_time(int64_t t) {
  if (t < std::numeric_limits<std::time_t>::min() || t > std::numeric_limits<std::time_t>::max()) {
    return std::nullopt;
  }
  const std::time_t value = static_cast<std::time_t>(t);
  std::tm out{};
  if (localtime_r(&value, &out) == nullptr) return std::nullopt;
  return out;
}

// Counts whole units passed since t, cut toward zero: with a unit of 60, a t 119 seconds back
// gives 1 and one 59 seconds ahead gives 0.
int count_since(int64_t t, int64_t unit) {
  // Wide arithmetic: t may be any 64-bit value, so the difference may not fit.
  const __int128 count = (static_cast<__int128>(DateTimeUtil::now()) - t) / unit;
  if (count > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (count < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(count);
}

}  // namespace

void DateTimeUtil::setNowSource(NowSource source) { g_now_source.store(source); }

int64_t DateTimeUtil::now() {
  // Loaded once, so the null test and the call use the same pointer even if another thread
  // replaces the source in between.
  const NowSource source = g_now_source.load();
  return source ? source() : static_cast<int64_t>(std::time(nullptr));
}

std::string DateTimeUtil::getDateTimeStr(const char* format, int64_t t) {
  if (format == nullptr) return {};
  const std::optional<std::tm> local = local_time(t);
  if (!local) return {};
  char buffer[80];
  // strftime returns 0 when the text and its terminator do not fit, so a result over 79 characters
  // comes back empty.
  const std::size_t length = std::strftime(buffer, sizeof buffer, format, &*local);
  return std::string(buffer, length);
}

std::string DateTimeUtil::getSmartDateTimeStr(uint32_t t) {
  const std::optional<std::tm> now_local = local_time(now());
  const std::optional<std::tm> then = local_time(t);
  if (!now_local || !then) return {};
  const char* format = FMT_MON_DAY;
  // The year goes first, because tm_yday repeats from one year to the next.
  if (now_local->tm_year != then->tm_year) {
    format = FMT_DATE;
  } else if (now_local->tm_yday == then->tm_yday) {
    format = FMT_TIME;
  }
  return getDateTimeStr(format, t);
}

bool DateTimeUtil::isToday(int64_t t) { return isSameDay(now(), t); }

bool DateTimeUtil::isSameDay(int64_t a, int64_t b) {
  const std::optional<std::tm> la = local_time(a);
  const std::optional<std::tm> lb = local_time(b);
  return la && lb && la->tm_year == lb->tm_year && la->tm_yday == lb->tm_yday;
}

int DateTimeUtil::daysAgo(int64_t t) { return count_since(t, SECONDS_IN_DAY); }
int DateTimeUtil::hoursAgo(int64_t t) { return count_since(t, SECONDS_IN_HR); }
int DateTimeUtil::minsAgo(int64_t t) { return count_since(t, SECONDS_IN_MIN); }

}  // namespace TeCore
