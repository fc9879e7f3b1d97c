// Fuzz target for the whole extraction: the input is taken as an archive
// file, opened through the library's four functions as the update road does,
// and extracted into a scratch folder. Beside the sanitizers' findings, it
// traps when anything appears in the scratch folder's parent other than the
// output folder (an item's path that left it), and stops any archive whose
// output grows past a few MiB, so that a small input that expands a lot
// costs no disk.

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "decoder/decoder.h"

namespace {

constexpr uint64_t kMostOutputBytes = 8u << 20;

// The caller's progress object: entries 1 to 7 are the caller's own and are
// never called; SetTotal, SetCompleted and IsCancelled follow.
class OutputLimit {
 public:
  virtual void Own1() { __builtin_trap(); }
  virtual void Own2() { __builtin_trap(); }
  virtual void Own3() { __builtin_trap(); }
  virtual void Own4() { __builtin_trap(); }
  virtual void Own5() { __builtin_trap(); }
  virtual void Own6() { __builtin_trap(); }
  virtual void Own7() { __builtin_trap(); }
  virtual void SetTotal(uint64_t) {}
  virtual bool SetCompleted(uint64_t count) { return count > kMostOutputBytes; }
  virtual bool IsCancelled() { return false; }
  virtual ~OutputLimit() = default;
};

// A private folder for the process, removed when it ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "decoder-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) __builtin_trap();
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& scratch_parent() {
  static const ScratchFolder folder;
  return folder.path();
}

bool only_output_folder_in(const std::filesystem::path& parent) {
  for (const auto& entry : std::filesystem::directory_iterator(parent))
    if (entry.path().filename() != "out") return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& parent = scratch_parent();
  const std::filesystem::path out = parent / "out";
  std::filesystem::create_directories(out);

  const int fd = memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0) __builtin_trap();
  for (size_t written = 0; written < size;) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) __builtin_trap();
    written += static_cast<size_t>(n);
  }

  ExtractionContext ctx;
  std::memset(&ctx, 0, sizeof ctx);
  ctx.archive_file = fd;
  ctx.start_offset = 0;
  ctx.archive_size = size;
  const std::u16string folder = out.u16string();
  std::memcpy(ctx.output_dir, folder.data(), folder.size() * sizeof(char16_t));
  OutputLimit limit;
  ctx.progress = &limit;

  if (InitExtraction(&ctx) == 0 && GetTotalFilesSize(&ctx) <= kMostOutputBytes) ExtractAllFiles(&ctx);
  EndExtraction(&ctx);
  close(fd);

  if (!only_output_folder_in(parent)) __builtin_trap();
  std::error_code ignored;
  std::filesystem::remove_all(out, ignored);
  return 0;
}
