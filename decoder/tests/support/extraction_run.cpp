/*
 * Opens an archive, fills a zeroed context and takes it through InitExtraction, the size query,
 * extraction and EndExtraction in that order, collecting the results.
 */
#include "support/extraction_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace decoder_test {

ExtractionContext make_context(int fd, uint64_t offset, uint64_t size, const std::filesystem::path& out_dir) {
  ExtractionContext ctx;
  std::memset(&ctx, 0, sizeof ctx);
  ctx.archive_file = fd;
  ctx.start_offset = offset;
  ctx.archive_size = size;
  const std::u16string dir = out_dir.u16string();
  // At most 259 units are copied; a shorter path ends at the zeros left by memset.
  std::memcpy(ctx.output_dir, dir.data(), std::min<size_t>(dir.size(), 259) * sizeof(char16_t));
  return ctx;
}

RunResult extract_file(const std::filesystem::path& archive, const std::filesystem::path& out_dir,
                       const RunOptions& options) {
  RunResult result;
  std::filesystem::create_directories(out_dir);
  int fd = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  // Both codes stay -1 when the file cannot be opened.
  if (fd < 0) return result;
  uint64_t file_size = std::filesystem::file_size(archive);
  uint64_t size = options.archive_size.value_or(file_size - options.start_offset);
  ExtractionContext ctx = make_context(fd, options.start_offset, size, out_dir);
  ctx.progress = options.progress;
  ctx.space_handler = options.space_handler;
  result.init = InitExtraction(&ctx);
  if (result.init == 0) {
    result.total_size = GetTotalFilesSize(&ctx);
    result.extract = ExtractAllFiles(&ctx);
  }
  // Runs after a failed InitExtraction too, and before the descriptor held in the context is
  // closed.
  EndExtraction(&ctx);
  close(fd);
  return result;
}

}  // namespace decoder_test
