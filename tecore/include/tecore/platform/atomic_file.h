#pragma once
// Whole-file replacement that never leaves a half-written file behind.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace TeCore::Platform {

// Writes `content` to a temporary file beside `file`, flushes it to disk and
// renames it over `file`, so a reader sees either the old or the new content.
// The new file gets `mode`. Returns false (and leaves `file` as it was) when
// any step fails, for example when the folder does not exist. Never creates
// folders.
bool write_file_atomically(const std::filesystem::path& file, std::string_view content, mode_t mode = 0600);

}  // namespace TeCore::Platform
