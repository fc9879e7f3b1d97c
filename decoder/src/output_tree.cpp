#include "src/output_tree.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "src/paths.h"

namespace decoder {
namespace {

// Closes the descriptor it holds.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The components of an item name below the output folder, as UTF-8; "\" and
// "/" both separate, and empty components are dropped. Empty when the name
// leads outside the folder or makes too long a path.
std::vector<std::string> components(std::u16string_view folder, std::u16string_view name) {
  std::vector<std::string> parts;
  if (!item_path(folder, name)) return parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of(u"/\\", start);
    if (end == std::u16string_view::npos) end = name.size();
    if (end > start) parts.push_back(to_utf8(name.substr(start, end - start)));
    start = end + 1;
  }
  return parts;
}

// A folder below `parent`, opened without following a link.
int open_folder_below(int parent, const std::string& part) {
  return ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The folder holding parts[0 .. count), walked from the output folder;
// missing folders are made when `create` is set. -1 when the walk stops.
int open_folder_chain(std::u16string_view folder, const std::vector<std::string>& parts, std::size_t count,
                      bool create) {
  Fd current(::open(to_utf8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (std::size_t i = 0; i < count && current.get() >= 0; ++i) {
    if (create) ::mkdirat(current.get(), parts[i].c_str(), 0777);  // an existing one is opened below
    current.reset(open_folder_below(current.get(), parts[i]));
  }
  return current.release();
}

// The output folder and the folders above it, made as the caller named them.
void make_output_folder(std::u16string_view folder) {
  const std::string path = to_utf8(folder) + "/";
  // Past the root's separators, every further "/" ends a folder to create.
  std::size_t pos = path.find_first_not_of('/');
  while (pos != std::string::npos) {
    pos = path.find('/', pos);
    if (pos == std::string::npos) break;
    ::mkdir(path.substr(0, pos).c_str(), 0777);
    ++pos;
  }
}

}  // namespace

void create_directory_chain(std::u16string_view folder, std::u16string_view name) {
  const std::vector<std::string> parts = components(folder, name);
  if (parts.empty()) return;
  make_output_folder(folder);
  const Fd last(open_folder_chain(folder, parts, parts.size(), true));
}

int create_item_file(std::u16string_view folder, std::u16string_view name) {
  const std::vector<std::string> parts = components(folder, name);
  if (parts.empty()) return -1;
  const Fd parent(open_folder_chain(folder, parts, parts.size() - 1, false));
  if (parent.get() < 0) return -1;
  // Whatever stands in the item's place goes first (a folder stays, and then
  // the create fails): a file with other hard links must not have its shared
  // content replaced, and O_EXCL with O_NOFOLLOW makes a new file or nothing,
  // even if something is put back in between.
  if (::unlinkat(parent.get(), parts.back().c_str(), 0) != 0 && errno != ENOENT) return -1;
  Fd file(::openat(parent.get(), parts.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   0666));
  if (file.get() < 0) return -1;
  return file.release();
}

}  // namespace decoder
