#pragma once
// Paths of extracted items, directory chains and the free-space check. Paths
// are kept in UTF-16 as the context gives them and become UTF-8 only at the
// system call.

#include <sys/statvfs.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace decoder {

// Path buffers hold 512 UTF-16 units with the terminator; a joined path must
// leave room for one more separator.
inline constexpr size_t kMaxJoinedPath = 510;

// folder, then "/" unless the folder already ends with one, then the name with
// every "\" turned into "/".
std::u16string join_path(std::u16string_view folder, std::u16string_view name);

// True when the item name, once "\" is turned into "/", is absolute or has a
// ".." component: such an item must not be written.
bool name_leads_outside(std::u16string_view name);

// The path an item is written to, or nullopt when its name leads outside the
// folder or the joined path is longer than kMaxJoinedPath.
std::optional<std::u16string> item_path(std::u16string_view folder, std::u16string_view name);

// The system's free-space question: bytes available to the caller at a path,
// or nullopt when the path cannot be measured. Replaceable in tests.
using FreeSpaceQuery = std::optional<uint64_t> (*)(const std::string& utf8_path);
std::optional<uint64_t> statvfs_free_space(const std::string& utf8_path);

// Whether the free bytes at the folder, or at the nearest existing folder above
// it, are strictly more than needed. A folder that cannot be measured at all
// counts as short of space.
bool has_free_space(std::u16string_view folder, uint64_t needed, FreeSpaceQuery query = statvfs_free_space);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::u16string_view path);

}  // namespace decoder
