#pragma once
// Why a remembered password was not read, or cannot be kept: what the pages
// tell the user.

#include <string>

namespace TeCore {

struct secret_notice {
  enum class kind {
    none,
    // The value can never be read again and was forgotten.
    lost,
    // Kept in the keyring, which is locked: left as it is for a later read.
    keyring_locked,
    // Kept in the keyring, which does not run or does not answer: left as it is.
    keyring_unavailable,
    // The key file cannot be used (see key_file): values stay as they are.
    key_file_is_folder,
    key_file_is_link,
    key_file_not_a_file,
    key_file_not_permitted,
    key_file_unreadable,
  };
  kind what = kind::none;
  // The key file, for the key_file_ kinds.
  std::string key_file;

  explicit operator bool() const { return what != kind::none; }
  bool operator==(const secret_notice&) const = default;
};

}  // namespace TeCore
