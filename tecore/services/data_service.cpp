#include "tecore/services/data_service.h"

#include <system_error>

#include "tecore/platform/app_data.h"
#include "tecore/util/utf.h"

namespace TeCore::Svc {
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

// Missing folders are created with their parents; failures are ignored, since
// they show up later when a file in the folder cannot be written.
void ensure_folder(const std::filesystem::path& folder) {
  std::error_code ignored;
  if (std::filesystem::is_directory(folder, ignored)) return;
  std::filesystem::create_directories(folder, ignored);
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

DataService::DataService() = default;
DataService::DataService(const DataService& other) : on_ready(other.on_ready) {}
DataService& DataService::operator=(const DataService& other) {
  on_ready = other.on_ready;
  return *this;
}
DataService::~DataService() = default;

void DataService::Init() { prepare(); }

void DataService::Init(Mdl::User& user) {
  prepare(user);
  if (on_ready) on_ready(utf8_to_utf16(account_folder(user.account).string()));
}

boost::thread DataService::InitAsync() {
  return boost::thread([this] { Init(); });
}

boost::thread DataService::InitAsync(Mdl::User& user) {
  return boost::thread([this, copy = Mdl::User(user)]() mutable { Init(copy); });
}

void DataService::prepare() { ensure_folder(Platform::app_data_folder()); }

void DataService::prepare(Mdl::User& user) {
  const std::filesystem::path folder = account_folder(user.account);
  // An account without a folder still gets the data folder.
  ensure_folder(folder.empty() ? Platform::app_data_folder() : folder);
}

boost::thread MockDataService::InitAsync(Mdl::User& user) { return DataService::InitAsync(user); }

}  // namespace TeCore::Svc
