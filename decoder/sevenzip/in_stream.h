#pragma once
// The seekable input the archive reader works on: the extraction driver gives
// it a byte range of the caller's file; tests and the fuzzer give it memory.

#include <cstddef>
#include <cstdint>

#include "sevenzip/result.h"

namespace sevenzip {

enum class SeekOrigin : uint32_t { kBegin = 0, kCurrent = 1, kEnd = 2 };

class InStream {
 public:
  virtual ~InStream() = default;
  // Reads up to size bytes at the current position; processed may be null.
  virtual Result Read(void* data, uint32_t size, uint32_t* processed) = 0;
  // Moves the position; new_position (may be null) is relative to the start.
  virtual Result Seek(int64_t offset, SeekOrigin origin, uint64_t* new_position) = 0;
  virtual Result GetSize(uint64_t* size) = 0;
};

// Reads exactly size bytes at position; false on any failure or early end.
bool read_at(InStream& stream, uint64_t position, void* data, size_t size);

// Reads up to size bytes from the current position; returns the count read, or
// -1 on failure. Stops early only at the end of the data.
int64_t read_some(InStream& stream, void* data, size_t size);

}  // namespace sevenzip
