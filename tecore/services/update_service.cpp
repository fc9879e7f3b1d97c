/*
 * Downloads an offered update package, checks it and later starts it. A download claims the
 * process-wide slot, writes to a temporary file, compares the digest, verifies the signature and
 * only then renames the file into place and records its identity. The result goes to on_success or
 * on_failure, but a cancelled download reports nothing. install_update starts a file only if it
 * still has the recorded identity, so it needs an accepted download earlier in the same process.
 */
#include "tecore/services/update_service.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/weak_ptr.hpp>
#include <mutex>
#include <optional>
#include <system_error>

#include "services/update_transfer.h"
#include "services/update_url.h"
#include "tecore/platform/app_data.h"
#include "tecore/platform/package_launcher.h"
#include "tecore/session/signal_manager.h"
#include "tecore/transport/service_settings.h"
#include "tecore/util/log.h"
#include "tecore/util/utf.h"

namespace TeCore::Svc {
namespace {

// One download at a time in the process: they would share the package file.
class download_slot {
 public:
  // The owner may be null, as for a synchronous download, so busy_ and not the owner tells whether
  // the slot is taken.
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
  // Null when the slot is free, the download is synchronous or the service is gone. Otherwise the
  // returned pointer keeps the service alive while the caller uses it.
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

// Only the connect timeout comes from the settings, read when the service is built; the other
// limits keep the defaults of download_limits.
download_limits default_limits() {
  download_limits limits;
  limits.connect_timeout = current_service_settings().connect_timeout;
  return limits;
}

// The downloaded file under a temporary name beside the package: removed
// when it goes out of scope unless it was moved into place.
class temporary_package {
 public:
  explicit temporary_package(const std::filesystem::path& package) {
    std::error_code ignored;
    // An error here needs no handling of its own: without the folder mkostemp fails, and the
    // caller sees fd() below 0.
    std::filesystem::create_directories(package.parent_path(), ignored);
    // mkostemp creates it new, readable and writable by the owner only: no
    // one may execute it before it verified.
    std::string name = package.string() + ".XXXXXX";
    // Replaces the X's in `name` itself, so the real file name is known only afterwards. O_CLOEXEC
    // keeps the descriptor out of programs this process starts.
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) path_ = name;
  }
  ~temporary_package() {
    close();
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  temporary_package(const temporary_package&) = delete;
  temporary_package& operator=(const temporary_package&) = delete;

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  // May be called twice: the descriptor is reset to -1, so the destructor does not close a number
  // that has since been reused.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Moves the file to `package` (replacing what is there) and keeps it.
  bool move_to(const std::filesystem::path& package) {
    // The temporary file lies in the package's own folder, so the rename stays within one
    // directory and replaces the old package in one step. On failure path_ stays set and the
    // destructor removes the file.
    if (::rename(path_.c_str(), package.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// Which file the last accepted download moved into place, so that only that
// file is started: a path alone could by then hold other bytes.
struct file_identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  static std::optional<file_identity> of(const std::filesystem::path& file) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link in the package's place has no identity, even
    // if it points to a regular file.
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return file_identity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
  }
  bool operator==(const file_identity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

// Keeps the identity in memory only: after a restart it is empty, and a package left from an
// earlier run is not started until a download is accepted again.
class verified_package {
 public:
  void set(std::optional<file_identity> identity) {
    std::lock_guard<std::mutex> lock(mutex_);
    identity_ = identity;
  }
  bool is(const std::filesystem::path& file) {
    const std::optional<file_identity> now = file_identity::of(file);
    std::lock_guard<std::mutex> lock(mutex_);
    // Both must exist: two missing identities do not count as a match.
    return now && identity_ && *now == *identity_;
  }

 private:
  std::mutex mutex_;
  std::optional<file_identity> identity_;
};

verified_package& verified() {
  static verified_package instance;
  return instance;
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

// Call it before starting a download: the transfer reads limits_ without a lock.
void update_service::set_limits(const download_limits& limits) { limits_ = limits; }

void update_service::download_update_async(const std::string& url, const std::string& md5) {
  // shared_from_this needs a service owned by a shared_ptr. It is evaluated before the claim, so
  // if it throws the slot stays free.
  if (!slot().claim(shared_from_this())) {
    log_offer_ignored();
    return;
  }
  try {
    keep_worker(start_async(*this, &update_service::download_claimed, url, md5));
  } catch (...) {
    // No worker runs to free the slot in this case, and without the release every later offer
    // would be ignored.
    slot().release();
    throw;
  }
}

void update_service::download_update(const std::string& url, const std::string& md5) {
  // Runs on the calling thread with no owner, so cancel_running_download does not reach it.
  if (!slot().claim(boost::shared_ptr<update_service>())) {
    log_offer_ignored();
    return;
  }
  download_claimed(url, md5);
}

void update_service::download_claimed(const std::string& url, const std::string& md5) {
  // Declared first and so destroyed last: the slot stays taken until the callbacks have returned,
  // and is freed on an exception too. A download started from within a callback is therefore
  // ignored.
  const slot_release release;
  // Written only while the slot is held. It is compared with the digest's 16 raw bytes, so a text
  // of 32 hex digits would never match.
  expected_md5_ = md5;
  run_download(url);
}

void update_service::run_download(const std::string& url) {
  const std::filesystem::path package = update_package_path();
  const bool accepted = package_accepted(url, package);
  // Asked after the work, so a cancel that arrives once the package is in place still suppresses
  // the report.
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
  // Every return below that does not move the file removes it through this object's destructor.
  temporary_package file(package);
  if (file.fd() < 0) {
    Util::log_line("update failed: the package file cannot be created");
    return false;
  }
  const bool checked = download_checked(url, file.fd(), file.path());
  // Closed before the package can be started: Linux refuses to execute a file that is still open
  // for writing.
  file.close();
  if (!checked) return false;
  if (!file.move_to(package)) {
    Util::log_line("update failed: the package cannot be moved into place");
    return false;
  }
  // Taken after the rename, under the final name. If it cannot be read, the empty identity makes
  // install_update refuse the file.
  verified().set(file_identity::of(package));
  return true;
}

// Downloads into `fd` (the temporary `file`) and checks digest and signature.
bool update_service::download_checked(const std::string& url, int fd, const std::filesystem::path& file) {
  const transfer_result transfer = run_update_transfer(url, fd, limits_);
  // Tested before `completed`, since a cancelled transfer usually ends with an error too and would
  // be logged as a failure.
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
  // Reads the file by its path while `fd` is still open; the transfer writes without buffering, so
  // all the bytes are visible by then.
  if (!verifier_.verify(file, &reason)) {
    Util::log_line("update refused: " + reason);
    return false;
  }
  return true;
}

bool update_service::install_update(const std::u16string& path) {
  const std::filesystem::path package = utf16_to_utf8(path);
  // The path must be the package path itself; the identity then shows that the file there is the
  // one last moved into place.
  if (package != update_package_path() || !verified().is(package)) {
    Util::log_line("update not started: the file is not the package that was verified");
    return false;
  }
  if (!Platform::launch_package(package)) {
    Util::log_line("update package could not be started");
    return false;
  }
  // Raised only once the package has started, so receivers do not react to an update that failed
  // to launch.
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
