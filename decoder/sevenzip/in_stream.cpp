/*
 * Builds dependable reads on top of InStream::Read, which may return less than asked for. read_at
 * seeks and then relies on read_some, turning a short count into failure.
 */
#include "sevenzip/in_stream.h"

#include <algorithm>

namespace sevenzip {

int64_t read_some(InStream& stream, void* data, size_t size) {
  auto* out = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    // Read counts in 32 bits, so larger requests go out in pieces of at most 1 GiB.
    uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(size - done, 1u << 30));
    uint32_t got = 0;
    if (stream.Read(out + done, chunk, &got) != kOk) return -1;
    if (got == 0) break;
    done += got;
  }
  return static_cast<int64_t>(done);
}

bool read_at(InStream& stream, uint64_t position, void* data, size_t size) {
  if (position > static_cast<uint64_t>(INT64_MAX)) return false;
  if (stream.Seek(static_cast<int64_t>(position), SeekOrigin::kBegin, nullptr) != kOk) return false;
  return read_some(stream, data, size) == static_cast<int64_t>(size);
}

}  // namespace sevenzip
