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

KeyFile state_of_open_error(int error) {
  switch (error) {
    case ENOENT:
      return KeyFile::missing;
    case ELOOP:
      return KeyFile::link;
    case EACCES:
    case EPERM:
      return KeyFile::not_permitted;
    default:
      return KeyFile::unreadable;
  }
}

KeyFile state_of_type(mode_t mode) {
  if (S_ISLNK(mode)) return KeyFile::link;
  if (S_ISDIR(mode)) return KeyFile::folder;
  return S_ISREG(mode) ? KeyFile::usable : KeyFile::not_a_file;
}

// The key, or what keeps it from being read. Never follows a link and never
// waits on a pipe put in the key's place.
std::optional<SecretKey> read_key(const std::filesystem::path& file, KeyFile& state) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) {
    state = state_of_open_error(errno);
    return std::nullopt;
  }
  if ((state = state_of_type(info.st_mode)) != KeyFile::usable) return std::nullopt;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    state = state_of_open_error(errno);
    return std::nullopt;
  }
  SecretKey key{};
  bool got_key = false;
  if (::fstat(fd, &info) != 0) {
    state = KeyFile::unreadable;
  } else if ((state = state_of_type(info.st_mode)) == KeyFile::usable) {
    if (info.st_size != static_cast<off_t>(key.size()))
      state = KeyFile::damaged;
    else if (!(got_key = read_exactly(fd, key.data(), key.size())))
      state = KeyFile::unreadable;
  }
  ::close(fd);
  if (!got_key) {
    OPENSSL_cleanse(key.data(), key.size());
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

// A damaged key (a file of the wrong size) would otherwise keep every new
// password from being stored. Under the folder's lock, so that two processes
// replacing it agree on one new key.
std::optional<SecretKey> replace_damaged_key(const std::filesystem::path& file, KeyFile& state) {
  const FolderLock lock(file.parent_path());
  if (!lock.held()) return std::nullopt;
  if (std::optional<SecretKey> key = read_key(file, state)) return key;  // replaced meanwhile
  if (state != KeyFile::damaged) return std::nullopt;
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
  return read_key(file, state);
}

}  // namespace

std::optional<SecretKey> load_secret_key(const std::filesystem::path& file, bool create, KeyFile& state) {
  if (std::optional<SecretKey> key = read_key(file, state)) return key;
  if (!create) return std::nullopt;
  if (state == KeyFile::damaged) return replace_damaged_key(file, state);
  if (state != KeyFile::missing || !create_key(file)) return std::nullopt;
  return read_key(file, state);
}

}  // namespace TeCore::Platform
