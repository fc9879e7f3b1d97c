/*
 * Takes an exclusive flock on a folder on construction, waiting while another holder has it, and
 * gives it up on destruction.
 */
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace TeCore::Platform {

FolderLock::FolderLock(const std::filesystem::path& folder) {
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  int result = 0;
  // A signal may interrupt the wait, which then starts again; other errors leave held() false.
  do {
    result = ::flock(fd_, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return;
  ::close(fd_);
  fd_ = -1;
}

FolderLock::~FolderLock() {
  // Closing the last descriptor releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace TeCore::Platform
