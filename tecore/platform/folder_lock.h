#pragma once
// An exclusive lock between processes on a folder, for the read-change-write
// of the files inside it: two copies of the program (one per display) share
// the data folder. It is an flock(2) on the folder itself, so no lock file is
// left beside the data, and the kernel drops it when a holder dies.

#include <filesystem>

namespace TeCore::Platform {

class FolderLock {
 public:
  // Blocks until the lock is held; held() is false when the folder cannot be
  // opened (it does not exist, for example).
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace TeCore::Platform
