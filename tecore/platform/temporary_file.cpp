/*
 * Writes content to a uniquely named file next to the target and syncs it, so that the caller can
 * then put it in place. A failure after the file was created removes it again.
 */
#include "platform/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace TeCore::Platform {
namespace {

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // A write may take only part of the content; the loop goes on with the rest.
    content.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<std::string> write_temporary_beside(const std::filesystem::path& file, std::string_view content,
                                                  mode_t mode) {
  std::string temp = file.string() + ".XXXXXX";
  // Replaces the X's in `temp` itself, which then holds the real name.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const bool written = ::fchmod(fd, mode) == 0 && write_all(fd, content) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (written && closed) return temp;
  ::unlink(temp.c_str());
  return std::nullopt;
}

}  // namespace TeCore::Platform
