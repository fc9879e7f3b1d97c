/*
 * Finds a folder's output size, scanning back from the last out-stream; 0 when all are bound.
 */
#include "sevenzip/archive_database.h"

namespace sevenzip {

uint64_t Folder::unpack_size() const {
  for (size_t out = unpack_sizes.size(); out-- > 0;) {
    bool bound = false;
    for (const auto& pair : bind_pairs) bound = bound || pair.out_index == out;
    if (!bound) return unpack_sizes[out];
  }
  return 0;
}

}  // namespace sevenzip
