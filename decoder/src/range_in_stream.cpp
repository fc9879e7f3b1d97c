/*
 * Maps range positions onto the file's own offset, which is the only position kept, so other use
 * of the descriptor between calls moves the stream too.
 */
#include "src/range_in_stream.h"

#include <unistd.h>

#include <cerrno>

namespace decoder {

using sevenzip::kFail;
using sevenzip::kOk;
using sevenzip::Result;
using sevenzip::SeekOrigin;

RangeInStream::RangeInStream(int fd, uint64_t base, uint64_t size) : fd_(fd), base_(base), size_(size) {
  if (base <= static_cast<uint64_t>(INT64_MAX)) lseek(fd_, static_cast<off_t>(base), SEEK_SET);
}

Result RangeInStream::Read(void* data, uint32_t size, uint32_t* processed) {
  ssize_t got = 0;
  do {
    got = read(fd_, data, size);
  } while (got < 0 && errno == EINTR);
  // End of file is kOk with a count of 0, and a short read is passed on as it is.
  if (processed) *processed = got > 0 ? static_cast<uint32_t>(got) : 0;
  return got < 0 ? kFail : kOk;
}

Result RangeInStream::Seek(int64_t offset, SeekOrigin origin, uint64_t* new_position) {
  int64_t anchor = 0;
  switch (origin) {
    case SeekOrigin::kBegin:
      anchor = static_cast<int64_t>(base_);
      break;
    case SeekOrigin::kCurrent:
      // This anchor is already a file offset, so base_ is not added.
      anchor = lseek(fd_, 0, SEEK_CUR);
      if (anchor < 0) return kFail;
      break;
    case SeekOrigin::kEnd:
      anchor = static_cast<int64_t>(base_ + size_);
      break;
  }
  int64_t target = 0;
  if (__builtin_add_overflow(anchor, offset, &target) || target < 0) return kFail;
  off_t result = lseek(fd_, static_cast<off_t>(target), SEEK_SET);
  if (result < 0) return kFail;
  // With base 5000 and size 7000, seeking -100 from the end goes to file offset 11,900 and reports
  // 6900.
  if (new_position) *new_position = static_cast<uint64_t>(result) - base_;
  return kOk;
}

Result RangeInStream::GetSize(uint64_t* size) {
  *size = size_;
  return kOk;
}

}  // namespace decoder
