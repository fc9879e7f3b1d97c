#include <string>

#include "tecore/platform/app_data.h"
#include "tecore/util/utf.h"

namespace TeCore::Platform {
namespace {

bool in_dot_run(const std::string& name, std::size_t i) {
  if (name[i] != '.') return false;
  if (name.size() == 1) return true;  // "." is the data folder itself
  return (i > 0 && name[i - 1] == '.') || (i + 1 < name.size() && name[i + 1] == '.');
}

// The files the data folder holds beside the account folders. An account of
// that very name would take the file's place (a folder named "secret.key"
// made before the key blocks password protection for good), so its dots are
// escaped; no other name changes.
bool is_data_file_name(const std::string& name) {
  return name == "secret.key" || name == "settings.ini" || name == "history.log";
}

bool needs_escape(const std::string& name, std::size_t i) {
  const auto c = static_cast<unsigned char>(name[i]);
  if (c == '.' && is_data_file_name(name)) return true;
  return c == '%' || c == '/' || c == '\\' || c < 0x20 || c == 0x7f || in_dot_run(name, i);
}

}  // namespace

std::optional<std::string> account_folder_name(const std::u16string& account) {
  if (account.empty()) return std::nullopt;
  const std::string name = utf16_to_utf8(account);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string folder;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!needs_escape(name, i)) {
      folder += name[i];
      continue;
    }
    const auto c = static_cast<unsigned char>(name[i]);
    folder += '%';
    folder += kHex[c >> 4];
    folder += kHex[c & 0xF];
  }
  return folder;
}

std::filesystem::path account_folder(const std::u16string& account) {
  const std::optional<std::string> name = account_folder_name(account);
  if (!name) return {};
  return Platform::app_data_folder() / *name;
}

}  // namespace TeCore::Platform
