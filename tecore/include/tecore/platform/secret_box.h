#pragma once
// Per-user protection of the passwords kept in the settings file.
//
// A protected value is kProtectedMarker followed by base64 of a 12-byte nonce,
// the AES-256-GCM ciphertext and the 16-byte tag. The 32-byte key is random
// and lives in a file of mode 0600 that only this user can read, created on
// the first protect().

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace TeCore::Platform {

// What the key file was found to be. Only `usable`, `missing` and `damaged`
// say something about the key itself; the others keep the file from being
// read at all, so what it protects may still be readable once it is mended.
enum class KeyFile { usable, missing, damaged, folder, link, not_a_file, not_permitted, unreadable };

class SecretBox {
 public:
  static constexpr std::string_view kProtectedMarker = "{tvp1}";

  // The key file beside the settings: app_data_folder() / "secret.key".
  static std::filesystem::path default_key_file();

  explicit SecretBox(std::filesystem::path key_file) : key_file_(std::move(key_file)) {}

  // The protected form of `clear`; an empty text stays empty. Creates the key
  // file when it does not exist and replaces a damaged one (a file of the
  // wrong size); never writes over a folder, a link or a file it cannot read.
  // Empty optional when no key can be had (the folder does not exist or
  // cannot be written, for example); the caller must then not store the clear
  // text instead. `key_file`, when given, says what the key file was found to be.
  std::optional<std::string> protect(std::string_view clear, KeyFile* key_file = nullptr) const;

  // The clear text of a stored value. A value without the marker is clear
  // text already (files written before protection) and comes back unchanged;
  // a marked value that does not decrypt with this user's key gives empty.
  std::string unprotect(std::string_view stored) const { return open(stored).value_or(""); }
  // As unprotect, but a marked value that does not decrypt (the key is gone
  // or was replaced, or the value is damaged, or the key file cannot be read)
  // gives an empty optional; `key_file`, when given, tells these apart.
  std::optional<std::string> open(std::string_view stored, KeyFile* key_file = nullptr) const;

  static bool is_protected(std::string_view stored) { return stored.starts_with(kProtectedMarker); }

  const std::filesystem::path& key_file() const { return key_file_; }

 private:
  std::filesystem::path key_file_;
};

}  // namespace TeCore::Platform
