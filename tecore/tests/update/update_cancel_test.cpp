/*
 * Checks that a running update download can be cancelled, that a cancelled one reports neither
 * success nor failure, and that only one download runs at a time. A test starts a download on its
 * own thread, waits until bytes show up on disk, cancels, and then waits for the weak pointer to
 * expire as the sign that the thread has ended. Progress is watched from outside, through the
 * temporary file and this process's open descriptors.
 */
#include <unistd.h>

#include <boost/weak_ptr.hpp>
#include <thread>

#include "tecore/util/log.h"
#include "update/update_fixture.h"

namespace TeCoreTest {
namespace {

using kilvo::dev::UpdateVariant;
using TeCore::Svc::update_package_path;
using TeCore::Svc::update_service;

bool eventually(const std::function<bool()>& condition,
                std::chrono::seconds limit = std::chrono::seconds(20)) {
  // Uses the steady clock so that a change of system time cannot stretch or cut the wait. The
  // condition is tested once more after the last sleep, so a late success still counts.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The download in progress: the temporary file beside the package.
bool is_download(const std::filesystem::path& file) {
  // The trailing dot keeps the finished package itself from matching.
  const std::string prefix = update_package_path().filename().string() + ".";
  return file.parent_path() == update_package_path().parent_path() &&
         file.filename().string().starts_with(prefix);
}

bool package_is_open() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    // A descriptor can close between the listing and this call. The error is dropped and the empty
    // path that results does not match.
    if (is_download(std::filesystem::read_symlink(entry.path(), ignored))) return true;
  }
  return false;
}

// Gives 0 when there is no download file, so callers cannot tell a removed file from an empty one.
std::uintmax_t package_size() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(update_package_path().parent_path(), ignored))
    if (is_download(entry.path())) return std::filesystem::file_size(entry.path(), ignored);
  return 0;
}

class UpdateCancel : public UpdateTest {
 protected:
  // Starts `variant` on the service's own thread and keeps only a weak
  // pointer: the service goes when its download thread ends.
  boost::weak_ptr<update_service> start(UpdateVariant variant) {
    const kilvo::dev::UpdateOffer started = offer(variant);
    auto service = make_service();
    service->download_update_async(started.url(), started.md5);
    // Returning drops the local shared pointer, leaving the running download to keep the service
    // alive.
    return service;
  }

  static void cancel(const boost::weak_ptr<update_service>& running) {
    // The lock holds the service for the length of the call; if the download has already ended
    // there is nothing to cancel.
    if (auto service = running.lock()) service->cancel();
  }
};

TEST_F(UpdateCancel, CancelDuringTrickleReportsNothingAndClosesTheFile) {
  const auto running = start(UpdateVariant::trickle);
  // Waiting for the first bytes makes sure the cancel lands in the middle of a transfer.
  ASSERT_TRUE(eventually([] { return package_size() > 0; }));
  EXPECT_TRUE(package_is_open());
  cancel(running);
  ASSERT_TRUE(eventually([&] { return running.expired(); }));
  EXPECT_FALSE(package_is_open());
  EXPECT_EQ(reports_.successes() + reports_.failures(), 0);
  // Holds whether the partial file was removed, giving 0, or left behind incomplete.
  EXPECT_LT(package_size(), payload().size());
}

TEST_F(UpdateCancel, CancelEndsAStalledTransferAtOnce) {
  const auto running = start(UpdateVariant::stalled);  // the low-speed limit is a minute away
  ASSERT_TRUE(eventually([] { return package_size() >= payload().size() / 2; }));
  const auto cancelled_at = std::chrono::steady_clock::now();
  cancel(running);
  ASSERT_TRUE(eventually([&] { return running.expired(); }));
  // libcurl asks the progress callback at least once a second.
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled_at, std::chrono::seconds(3));
  EXPECT_EQ(reports_.successes() + reports_.failures(), 0);
}

TEST_F(UpdateCancel, SecondOfferWhileOneRunsIsIgnoredAndLogged) {
  std::vector<std::string> lines;
  // The sink can be called from the download thread while the test runs, so the lines need a lock.
  std::mutex lines_mutex;
  TeCore::Util::set_log_sink([&](std::string_view line) {
    std::lock_guard<std::mutex> lock(lines_mutex);
    lines.emplace_back(line);
  });
  const auto running = start(UpdateVariant::trickle);
  ASSERT_TRUE(eventually([] { return package_size() > 0; }));

  const kilvo::dev::UpdateOffer second = offer(UpdateVariant::good);
  download_reports second_reports;
  auto other = make_service();
  second_reports.connect(*other);
  // Offers the second package both ways, asynchronously and on this thread; each must be turned
  // away, which gives the two log lines counted below.
  other->download_update_async(second.url(), second.md5);
  other->download_update(second.url(), second.md5);

  cancel(running);
  ASSERT_TRUE(eventually([&] { return running.expired(); }));
  // The sink refers to local variables, so it is removed before they go out of scope.
  TeCore::Util::set_log_sink({});
  EXPECT_EQ(second_reports.successes() + second_reports.failures(), 0);
  // The one request belongs to the first download; the ignored offers never contacted the service.
  EXPECT_EQ(service_.request_count(), 1u);
  std::lock_guard<std::mutex> lock(lines_mutex);
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& line) { return line.find("offer ignored") != std::string::npos; }),
      2);

  // With the first download gone, the next offer runs.
  other->download_update(second.url(), second.md5);
  EXPECT_EQ(second_reports.successes(), 1);
}

TEST_F(UpdateCancel, ShutdownCancelsTheRunningDownload) {
  const auto running = start(UpdateVariant::trickle);
  ASSERT_TRUE(eventually([] { return package_size() > 0; }));
  // Needs no pointer to the service, so shutdown code can call it without knowing whether or where
  // a download runs.
  update_service::cancel_running_download();
  ASSERT_TRUE(eventually([&] { return running.expired(); }));
  EXPECT_EQ(reports_.successes() + reports_.failures(), 0);
}

}  // namespace
}  // namespace TeCoreTest
