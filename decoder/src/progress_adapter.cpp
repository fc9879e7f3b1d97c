/*
 * Reports the current folder's decoded bytes to the caller, whose non-zero answer aborts the
 * decoding.
 */
#include "src/progress_adapter.h"

namespace decoder {

sevenzip::Result ProgressAdapter::SetRatioInfo(const uint64_t* /*in_size*/, const uint64_t* out_size) {
  if (!progress_ || out_size == nullptr) return sevenzip::kOk;
  return progress_.SetCompleted(*out_size) ? sevenzip::kAbort : sevenzip::kOk;
}

}  // namespace decoder
