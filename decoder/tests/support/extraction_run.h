#pragma once
// Runs the four exported functions over a file the way a caller does.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "decoder/decoder.h"

namespace decoder_test {

struct RunOptions {
  uint64_t start_offset = 0;
  std::optional<uint64_t> archive_size;  // default: the rest of the file
  void* progress = nullptr;
  void* space_handler = nullptr;
};

inline RunOptions with_progress(void* progress) {
  RunOptions options;
  options.progress = progress;
  return options;
}

inline RunOptions with_range(uint64_t start_offset, uint64_t archive_size) {
  RunOptions options;
  options.start_offset = start_offset;
  options.archive_size = archive_size;
  return options;
}

struct RunResult {
  int32_t init = -1;
  uint64_t total_size = 0;
  int32_t extract = -1;  // -1 when InitExtraction did not return 0
};

ExtractionContext make_context(int fd, uint64_t offset, uint64_t size, const std::filesystem::path& out_dir);
// Creates out_dir first: the library creates folders only for the archive's
// directory items.
RunResult extract_file(const std::filesystem::path& archive, const std::filesystem::path& out_dir,
                       const RunOptions& options = {});

}  // namespace decoder_test
