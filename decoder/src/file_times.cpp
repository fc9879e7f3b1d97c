/*
 * Turns the archive's access and write times into Unix times and puts them on an open file.
 */
#include "src/file_times.h"

#include <sys/stat.h>

#include <ctime>

namespace decoder {
namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

}  // namespace

void filetime_to_timespec(sevenzip::FileTime time, timespec& out) {
  // 116,444,736,001,234,567 ticks become 0 s and 123,456,700 ns.
  out.tv_sec = static_cast<time_t>(static_cast<int64_t>(time / kTicksPerSecond) - kSecondsFrom1601To1970);
  out.tv_nsec = static_cast<long>((time % kTicksPerSecond) * 100);
}

void set_file_times(int fd, const sevenzip::Item& item) {
  if (!item.atime && !item.mtime) return;
  // UTIME_OMIT keeps the file's present value for a time the archive leaves out.
  struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  if (item.atime) filetime_to_timespec(*item.atime, times[0]);
  if (item.mtime) filetime_to_timespec(*item.mtime, times[1]);
  futimens(fd, times);
}

}  // namespace decoder
