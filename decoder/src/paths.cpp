#include "src/paths.h"

#include <algorithm>

#include "tecore/util/utf.h"

namespace decoder {

std::string to_utf8(std::u16string_view path) { return TeCore::utf16_to_utf8(path); }

std::u16string join_path(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (path.empty() || path.back() != u'/') path.push_back(u'/');
  size_t name_start = path.size();
  path.append(name);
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
    path.resize(cut == 0 ? 1 : cut);
  }
}

}  // namespace decoder
