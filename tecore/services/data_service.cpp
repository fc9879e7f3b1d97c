#include "tecore/services/data_service.h"

#include <system_error>

#include "tecore/platform/app_data.h"
#include "tecore/util/utf.h"

namespace TeCore::Svc {
namespace {

// Missing folders are created with their parents; failures are ignored, since
// they show up later when a file in the folder cannot be written.
void ensure_folder(const std::filesystem::path& folder) {
  std::error_code ignored;
  if (std::filesystem::is_directory(folder, ignored)) return;
  std::filesystem::create_directories(folder, ignored);
}

}  // namespace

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
  if (on_ready) on_ready(utf8_to_utf16(Platform::account_folder(user.account).string()));
}

boost::thread DataService::InitAsync() {
  return boost::thread([this] { Init(); });
}

boost::thread DataService::InitAsync(Mdl::User& user) {
  return boost::thread([this, copy = Mdl::User(user)]() mutable { Init(copy); });
}

void DataService::prepare() { ensure_folder(Platform::app_data_folder()); }

void DataService::prepare(Mdl::User& user) {
  const std::filesystem::path folder = Platform::account_folder(user.account);
  // An account without a folder still gets the data folder.
  ensure_folder(folder.empty() ? Platform::app_data_folder() : folder);
}

boost::thread MockDataService::InitAsync(Mdl::User& user) { return DataService::InitAsync(user); }

}  // namespace TeCore::Svc
