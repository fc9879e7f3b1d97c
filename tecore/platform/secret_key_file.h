#pragma once
// The per-user key file of SecretBox.

#include <array>
#include <filesystem>
#include <optional>

namespace TeCore::Platform {

using SecretKey = std::array<unsigned char, 32>;

// Reads the key; when the file does not exist and `create` is set, makes a
// new random key first. The file is created with mode 0600 under a temporary
// name and linked into place, so no other user can ever read it and no
// reader sees a half-written key; when two writers race, both end up with
// the key that was linked first. With `create`, a key file that exists but
// cannot be used (wrong size, not a regular file) is replaced by a new key:
// what the old one protected cannot be read any more either way.
std::optional<SecretKey> load_secret_key(const std::filesystem::path& file, bool create);

}  // namespace TeCore::Platform
