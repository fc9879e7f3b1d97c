#include "common/smart_time.h"

#include "base/string_table.h"
#include "tecore/util/date_time_util.h"
#include "tecore/util/format.h"
#include "tecore/util/utf.h"

namespace TeGui {

using TeCore::DateTimeUtil;

std::u16string smart_time_text(std::uint32_t time) {
  std::u16string base = TeCore::utf8_to_utf16(DateTimeUtil::getSmartDateTimeStr(time));
  // The hour count truncates toward zero, so a time less than an hour ahead
  // reads as 0 hours: compare with now to keep "-3 minutes ago" off the list.
  if (static_cast<std::int64_t>(time) > DateTimeUtil::now()) return base;
  int hours = DateTimeUtil::hoursAgo(time);
  if (hours > 23) {
    int days = DateTimeUtil::daysAgo(time);
    if (days >= 30) return base;
    return TeCore::format(load_string(IDS_DAYS_AGO), {base, days});
  }
  if (hours > 1) return TeCore::format(load_string(IDS_HOURS_AGO), {base, hours});
  return TeCore::format(load_string(IDS_MINUTES_AGO), {base, DateTimeUtil::minsAgo(time)});
}

}  // namespace TeGui
