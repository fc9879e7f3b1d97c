#include "tecore/services/update_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/weak_ptr.hpp>
#include <mutex>
#include <system_error>

#include "services/update_transfer.h"
#include "services/update_url.h"
#include "tecore/lifecycle/process_objects.h"
#include "tecore/platform/app_data.h"
#include "tecore/platform/package_launcher.h"
#include "tecore/transport/service_settings.h"
#include "tecore/util/log.h"
#include "tecore/util/utf.h"

namespace TeCore::Svc {
namespace {

// One download at a time in the process: they would share the package file.
class download_slot {
 public:
  bool claim(const boost::shared_ptr<update_service>& owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (busy_) return false;
    busy_ = true;
    owner_ = owner;
    return true;
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = false;
    owner_.reset();
  }
  boost::shared_ptr<update_service> owner() {
    std::lock_guard<std::mutex> lock(mutex_);
    return owner_.lock();
  }

 private:
  std::mutex mutex_;
  bool busy_ = false;
  boost::weak_ptr<update_service> owner_;
};

download_slot& slot() {
  static download_slot instance;
  return instance;
}

struct slot_release {
  ~slot_release() { slot().release(); }
};

void log_offer_ignored() { Util::log_line("update offer ignored: a download is already running"); }

download_limits default_limits() {
  download_limits limits;
  limits.connect_timeout = current_service_settings().connect_timeout;
  return limits;
}

// The package file, emptied; no one may execute it before it verified.
int open_package(const std::filesystem::path& package) {
  std::error_code ignored;
  std::filesystem::create_directories(package.parent_path(), ignored);
  const int fd = ::open(package.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) ::fchmod(fd, 0600);
  return fd;
}

bool interrupted() { return boost::this_thread::interruption_requested(); }

}  // namespace

std::filesystem::path update_package_path() {
  return Platform::app_data_folder() / "update" / "Tevaro_Kilvo_Update.exe";
}

update_service::update_service() : update_service(Platform::package_verifier::built_in()) {}

update_service::update_service(Platform::package_verifier verifier)
    : verifier_(std::move(verifier)), limits_(default_limits()) {}

update_service::~update_service() = default;

void update_service::set_limits(const download_limits& limits) { limits_ = limits; }

void update_service::download_update_async(const std::string& url, const std::string& md5) {
  if (!slot().claim(shared_from_this())) {
    log_offer_ignored();
    return;
  }
  try {
    keep_worker(start_async(*this, &update_service::download_claimed, url, md5));
  } catch (...) {
    slot().release();
    throw;
  }
}

void update_service::download_update(const std::string& url, const std::string& md5) {
  if (!slot().claim(boost::shared_ptr<update_service>())) {
    log_offer_ignored();
    return;
  }
  download_claimed(url, md5);
}

void update_service::download_claimed(const std::string& url, const std::string& md5) {
  const slot_release release;
  expected_md5_ = md5;
  run_download(url);
}

void update_service::run_download(const std::string& url) {
  const std::filesystem::path package = update_package_path();
  const bool accepted = package_accepted(url, package);
  if (interrupted()) return;  // cancelled: no report at all
  if (accepted) {
    if (on_success) on_success(utf8_to_utf16(package.string()));
  } else if (on_failure) {
    on_failure(0);
  }
}

bool update_service::package_accepted(const std::string& url, const std::filesystem::path& package) {
  if (!is_update_url(url)) {
    Util::log_line("update refused: the offered address is not an http address of a host");
    return false;
  }
  const int fd = open_package(package);
  if (fd < 0) {
    Util::log_line("update failed: the package file cannot be created");
    return false;
  }
  const transfer_result transfer = run_update_transfer(url, fd, limits_);
  ::close(fd);
  if (transfer.cancelled) return false;
  if (!transfer.completed) {
    Util::log_line("update download failed: " + transfer.error);
    return false;
  }
  if (transfer.md5 != expected_md5_) {
    Util::log_line("update refused: the package does not match the offered digest");
    return false;
  }
  std::string reason;
  if (!verifier_.verify(package, &reason)) {
    Util::log_line("update refused: " + reason);
    return false;
  }
  return true;
}

bool update_service::install_update(const std::u16string& path) {
  if (!Platform::launch_package(utf16_to_utf8(path))) {
    Util::log_line("update package could not be started");
    return false;
  }
  _signal_mgr.signal_lifecycle_changed(UPDATE_INSTALLING, 0);
  return true;
}

void update_service::cancel_running_download() {
  if (const boost::shared_ptr<update_service> running = slot().owner()) running->cancel();
}

boost::thread update_service::check_for_updates(bool force) {
  return start_async(*this, &update_service::update_task, force);
}

void update_service::update_task(bool) {}

}  // namespace TeCore::Svc
