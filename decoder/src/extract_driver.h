#pragma once
// Extracts every item of an opened archive below a folder.

#include <cstdint>
#include <string>

#include "src/caller_objects.h"
#include "src/extraction_state.h"
#include "src/paths.h"

namespace decoder {

enum class ExtractResult : int32_t { kDone = 0, kFailed = 3, kStopped = 5 };

struct ExtractRequest {
  std::u16string output_dir;
  ProgressObject progress{nullptr};
  LowDiskSpaceHandler space_handler{nullptr};
  FreeSpaceQuery free_space = statvfs_free_space;
};

ExtractResult extract_all(ExtractionState& state, const ExtractRequest& request);

}  // namespace decoder
