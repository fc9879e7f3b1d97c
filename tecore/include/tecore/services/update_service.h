#pragma once
// Downloads the update package the service offered after sign-in, checks it
// against the offered MD5 digest and its code signature, and reports its
// path; the GUI then starts it (install_update) and exits.
//
// The package is downloaded under a temporary name in the "update" folder of
// the data folder, checked there, and only then moved to
// "Tevaro_Kilvo_Update.exe" (the name the service offers it under),
// replacing an earlier one; a refused download is removed and leaves an
// earlier package as it was. install_update starts only the file this process
// verified and moved there. One download runs at a time in the process: an
// offer that arrives while one runs is ignored (and logged).

#include <boost/enable_shared_from_this.hpp>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tecore/platform/package_signature.h"
#include "tecore/services/async_service.h"

namespace TeCore::Svc {

// How long a download may wait: the connect limit, and the slowest transfer
// allowed (fewer than `low_speed_bytes` per second for `low_speed_time` fails).
// A body longer than `max_bytes` fails the download as soon as it is known
// (its announced length, or the bytes received), so that no server fills the
// disk.
struct download_limits {
  std::chrono::milliseconds connect_timeout{15000};
  long low_speed_bytes = 1024;
  std::chrono::seconds low_speed_time{60};
  std::uint64_t max_bytes = 300ull << 20;
  // The whole download, however steadily it goes: a server just above the
  // low-speed bound would otherwise keep a large package coming for days.
  std::chrono::milliseconds total_time{std::chrono::minutes(30)};
};

// The package's path: data folder / "update" / "Tevaro_Kilvo_Update.exe".
std::filesystem::path update_package_path();

// True for a host name (letters, digits, hyphens; dot-separated labels of at
// most 63 characters, 253 in all), a dotted IPv4 address or a bracketed IPv6
// address; false for anything else (user information, blanks, paths, ...).
bool is_update_host(std::string_view host);

// Must be owned by a boost::shared_ptr before download_update_async.
//
// Reports, on the download thread:
//   on_success  std::u16string, the package's full path: the transfer
//               completed, the digest matches and the signature verifies;
//   on_failure  int 0 in every other case except cancellation;
//   nothing     when cancel() stopped the download, or when the offer was
//               ignored because another download runs.
class update_service : public AsyncService, public boost::enable_shared_from_this<update_service> {
 public:
  // Packages must be signed under the publisher fixed at build time.
  update_service();
  // Packages must be signed under `verifier`'s publisher.
  explicit update_service(Platform::package_verifier verifier);
  ~update_service();

  // download_update on a new thread kept in `worker` (cancel() applies),
  // with copies of both texts. `url` must be "http://host:port/path"; `md5`
  // is the 16 raw digest bytes of the offer.
  void download_update_async(const std::string& url, const std::string& md5);
  // Stores the digest and downloads on the calling thread.
  void download_update(const std::string& url, const std::string& md5);

  // Starts the package at `path` (Platform::launch_package) and raises
  // UPDATE_INSTALLING with int 0 on the calling thread, which runs the exit
  // path. Only the package this process verified last is started: `path`
  // must be the package path and still hold that very file. When the package
  // cannot be started, nothing is raised (the program would otherwise end
  // without updating) and false is returned.
  static bool install_update(const std::u16string& path);

  // Cancels the download that runs in the process, if any (shutdown).
  static void cancel_running_download();

  // Runs update_task on a new thread with a shared owner; it does nothing.
  boost::thread check_for_updates(bool force);

  // Replaces the limits (the defaults take the connect limit of the service
  // settings); call before a download starts.
  void set_limits(const download_limits& limits);

 private:
  void update_task(bool force);
  void download_claimed(const std::string& url, const std::string& md5);
  void run_download(const std::string& url);
  bool package_accepted(const std::string& url, const std::filesystem::path& package);
  bool download_checked(const std::string& url, int fd, const std::filesystem::path& file);

  std::string expected_md5_;
  Platform::package_verifier verifier_;
  download_limits limits_;
};

}  // namespace TeCore::Svc
