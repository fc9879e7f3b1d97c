#pragma once
// The per-user key file of SecretBox.

#include <array>
#include <filesystem>
#include <optional>

#include "tecore/platform/secret_box.h"

namespace TeCore::Platform {

using SecretKey = std::array<unsigned char, 32>;

// Reads the key and says in `state` what the file was found to be (after a
// new key was made: `usable`). When the file does not exist and `create` is
// set, makes a new random key first. The file is created with mode 0600
// under a temporary name and linked into place, so no other user can ever
// read it and no reader sees a half-written key; when two writers race, both
// end up with the key that was linked first. With `create`, a damaged key
// (a regular file of the wrong size) is replaced by a new key: what the old
// one protected cannot be read any more either way. A folder, a link or a
// file this user cannot read is never replaced nor followed: it may still
// hold the right key.
std::optional<SecretKey> load_secret_key(const std::filesystem::path& file, bool create, KeyFile& state);

}  // namespace TeCore::Platform
