#include "tecore/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/temporary_file.h"

namespace TeCore::Platform {
namespace {

// The rename itself is only durable once the folder's entry is on disk.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool write_file_atomically(const std::filesystem::path& file, std::string_view content, mode_t mode) {
  const std::optional<std::string> temp = write_temporary_beside(file, content, mode);
  if (!temp) return false;
  if (::rename(temp->c_str(), file.c_str()) != 0) {
    ::unlink(temp->c_str());
    return false;
  }
  sync_folder(file.parent_path());
  return true;
}

}  // namespace TeCore::Platform
