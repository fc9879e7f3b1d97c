/*
 * Serves reads from a span it does not own, so the bytes must outlive the stream. Read and Seek
 * share position_, which may lie beyond the end of the data.
 */
#include "sevenzip/memory_in_stream.h"

#include <algorithm>
#include <cstring>

namespace sevenzip {

Result MemoryInStream::Read(void* data, uint32_t size, uint32_t* processed) {
  // At or past the end this is 0, and Read succeeds with a count of 0. With 10 bytes and position
  // 8, a request for 5 yields 2.
  uint64_t available = position_ < data_.size() ? data_.size() - position_ : 0;
  uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(size, available));
  if (count > 0) std::memcpy(data, data_.data() + position_, count);
  position_ += count;
  if (processed) *processed = count;
  return kOk;
}

Result MemoryInStream::Seek(int64_t offset, SeekOrigin origin, uint64_t* new_position) {
  int64_t base = 0;
  if (origin == SeekOrigin::kCurrent) base = static_cast<int64_t>(position_);
  if (origin == SeekOrigin::kEnd) base = static_cast<int64_t>(data_.size());
  int64_t target = 0;
  // A refused seek leaves the position unchanged.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return kFail;
  position_ = static_cast<uint64_t>(target);
  if (new_position) *new_position = position_;
  return kOk;
}

Result MemoryInStream::GetSize(uint64_t* size) {
  *size = data_.size();
  return kOk;
}

}  // namespace sevenzip
