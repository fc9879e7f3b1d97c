/*
 * Builds and checks the UTF-16 paths of items, converts them to UTF-8 and measures free space.
 * item_path refuses a name before joining it, so a path it returns has passed both the component
 * check and the length limit. has_free_space converts each folder it tries and hands it to the
 * query, which tests can replace.
 */
#include "src/paths.h"

#include <algorithm>

namespace decoder {
namespace {

// U+540D has a tail of 2: 0xE0 | 5 gives E5, then the two six-bit groups give 90 and 8D.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
    return;
  }
  // Lead byte, then continuation bytes of six bits each.
  const int tail = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
  static constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  out.push_back(static_cast<char>(kLead[tail] | (cp >> (6 * tail))));
  for (int shift = 6 * (tail - 1); shift >= 0; shift -= 6)
    out.push_back(static_cast<char>(0x80 | ((cp >> shift) & 0x3F)));
}

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// The extractor's own conversion, so that it needs no other library of the
// project. An unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::u16string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t unit = path[i];
    if (is_high_surrogate(unit) && i + 1 < path.size() && is_low_surrogate(path[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The ++i consumes the low half, so the
      // loop does not see it again as unpaired.
      append_utf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(path[++i]) - 0xDC00));
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

std::u16string join_path(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (path.empty() || path.back() != u'/') path.push_back(u'/');
  size_t name_start = path.size();
  path.append(name);
  // Only the name is rewritten; a "\" in the folder stays.
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(name_start), path.end(), u'\\', u'/');
  return path;
}

bool name_leads_outside(std::u16string_view name) {
  std::u16string normal(name);
  std::replace(normal.begin(), normal.end(), u'\\', u'/');
  if (!normal.empty() && normal.front() == u'/') return true;
  size_t start = 0;
  while (start <= normal.size()) {
    size_t end = normal.find(u'/', start);
    if (end == std::u16string::npos) end = normal.size();
    // Whole components are compared: "a..b" passes, while "a/../b" is refused even though it would
    // end up inside the folder.
    if (std::u16string_view(normal).substr(start, end - start) == u"..") return true;
    start = end + 1;
  }
  return false;
}

std::optional<std::u16string> item_path(std::u16string_view folder, std::u16string_view name) {
  if (name_leads_outside(name)) return std::nullopt;
  auto path = join_path(folder, name);
  if (path.size() > kMaxJoinedPath) return std::nullopt;
  return path;
}

std::optional<uint64_t> statvfs_free_space(const std::string& utf8_path) {
  struct statvfs info {};
  if (statvfs(utf8_path.c_str(), &info) != 0) return std::nullopt;
  // f_bavail counts blocks of f_frsize bytes, so the product is widened to 64 bits first.
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

bool has_free_space(std::u16string_view folder, uint64_t needed, FreeSpaceQuery query) {
  std::u16string path(folder);
  if (path.size() > 1 && path.back() == u'/') path.pop_back();
  // Walk up until a folder answers: an output folder that does not exist yet
  // is measured where it will be created.
  for (;;) {
    if (path.empty()) return false;
    if (auto free = query(to_utf8(path))) return *free > needed;
    size_t cut = path.find_last_of(u'/');
    if (cut == std::u16string::npos || path == u"/") return false;
    // "/data/new" is tried as "/data" and then "/"; the cut at 0 keeps the root's slash. A
    // relative path with no separator left ends the walk as short of space.
    path.resize(cut == 0 ? 1 : cut);
  }
}

}  // namespace decoder
