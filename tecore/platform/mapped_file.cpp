/*
 * Maps a regular file for reading and unmaps it on destruction; a failure leaves the object not
 * open, with an empty view.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TeCore::Platform {

mapped_file::mapped_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    size_ = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of 0, so an empty file counts as open without a mapping.
    if (size_ == 0) {
      open_ = true;
    } else {
      data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      open_ = data_ != MAP_FAILED;
      // MAP_FAILED is not null, so it is cleared to keep the destructor from unmapping it.
      if (!open_) data_ = nullptr, size_ = 0;
    }
  }
  ::close(fd);
}

mapped_file::~mapped_file() {
  if (data_) ::munmap(data_, size_);
}

}  // namespace TeCore::Platform
