#pragma once
// An InStream over bytes in memory: the reader of packed headers in tests and
// in the fuzz target.

#include <span>

#include "sevenzip/in_stream.h"

namespace sevenzip {

class MemoryInStream : public InStream {
 public:
  explicit MemoryInStream(std::span<const uint8_t> data) : data_(data) {}
  Result Read(void* data, uint32_t size, uint32_t* processed) override;
  Result Seek(int64_t offset, SeekOrigin origin, uint64_t* new_position) override;
  Result GetSize(uint64_t* size) override;

 private:
  std::span<const uint8_t> data_;
  uint64_t position_ = 0;
};

}  // namespace sevenzip
