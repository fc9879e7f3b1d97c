#pragma once
// The first half of every careful file write: the whole content in a new
// file beside the target, on disk, before the target is touched. What puts it
// into place (a rename that replaces, a link that never does) is the caller's.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace TeCore::Platform {

// Writes `content` to a new file named `file` + ".XXXXXX", created
// exclusively with mode 0600 (never readable by others while it is being
// written), then given `mode` and synced. Returns its path, or nullopt with
// nothing left behind.
std::optional<std::string> write_temporary_beside(const std::filesystem::path& file, std::string_view content,
                                                  mode_t mode);

}  // namespace TeCore::Platform
