#pragma once
// A byte range of the caller's open file as the archive input. Positions are
// relative to the range; the file's own offset moves with every read and seek.
// The file descriptor belongs to the caller and is never closed here.

#include <cstdint>

#include "sevenzip/in_stream.h"

namespace decoder {

class RangeInStream : public sevenzip::InStream {
 public:
  // Sets the file's offset to base.
  RangeInStream(int fd, uint64_t base, uint64_t size);

  // Reads at the file's current offset. Reads are not clipped at the range's
  // end; the archive reader keeps inside the range itself.
  sevenzip::Result Read(void* data, uint32_t size, uint32_t* processed) override;
  sevenzip::Result Seek(int64_t offset, sevenzip::SeekOrigin origin, uint64_t* new_position) override;
  sevenzip::Result GetSize(uint64_t* size) override;

 private:
  int fd_;
  uint64_t base_;
  uint64_t size_;
};

}  // namespace decoder
