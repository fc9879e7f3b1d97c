#include "platform/secret_key_file.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/folder_lock.h"
#include "platform/temporary_file.h"

namespace TeCore::Platform {
namespace {

bool read_exactly(int fd, unsigned char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t got = ::read(fd, bytes, length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    length -= static_cast<size_t>(got);
  }
  return true;
}

// Empty optional with errno ENOENT when there is no key file yet.
std::optional<SecretKey> read_key(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  SecretKey key{};
  const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                  info.st_size == static_cast<off_t>(key.size()) && read_exactly(fd, key.data(), key.size());
  ::close(fd);
  if (!ok) {
    OPENSSL_cleanse(key.data(), key.size());
    errno = EINVAL;
    return std::nullopt;
  }
  return key;
}

bool create_key(const std::filesystem::path& file) {
  SecretKey key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return false;
  const std::optional<std::string> temp = write_temporary_beside(
      file, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()), 0600);
  OPENSSL_cleanse(key.data(), key.size());
  if (!temp) return false;
  // link() fails when the name exists, so a key made meanwhile by another
  // process is never replaced.
  const bool linked = ::link(temp->c_str(), file.c_str()) == 0 || errno == EEXIST;
  ::unlink(temp->c_str());
  return linked;
}

// A key file that exists but cannot be used (wrong size, not a regular
// file) would otherwise keep every new password from being stored. Under the
// folder's lock, so that two processes replacing it agree on one new key.
std::optional<SecretKey> replace_damaged_key(const std::filesystem::path& file) {
  const FolderLock lock(file.parent_path());
  if (!lock.held()) return std::nullopt;
  if (std::optional<SecretKey> key = read_key(file)) return key;  // replaced meanwhile
  if (errno != EINVAL) return std::nullopt;
  SecretKey key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return std::nullopt;
  const std::optional<std::string> temp = write_temporary_beside(
      file, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()), 0600);
  OPENSSL_cleanse(key.data(), key.size());
  if (!temp) return std::nullopt;
  if (::rename(temp->c_str(), file.c_str()) != 0) {
    ::unlink(temp->c_str());
    return std::nullopt;
  }
  return read_key(file);
}

}  // namespace

std::optional<SecretKey> load_secret_key(const std::filesystem::path& file, bool create) {
  if (std::optional<SecretKey> key = read_key(file)) return key;
  if (!create) return std::nullopt;
  if (errno == EINVAL) return replace_damaged_key(file);
  if (errno != ENOENT || !create_key(file)) return std::nullopt;
  return read_key(file);
}

}  // namespace TeCore::Platform
