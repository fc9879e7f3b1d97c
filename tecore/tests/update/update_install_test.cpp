/*
 * Checks the step after a download: which file install_update agrees to start, what it raises, and
 * what the real launcher does with a signed script. Most tests swap in a launcher that only
 * records calls, download a good package first and then ask for the install. The launcher and the
 * signal manager are shared by the whole process, so a replaced launcher is reset before its test
 * ends and connections are scoped.
 */
#include <sys/stat.h>

#include <boost/thread/thread.hpp>
#include <thread>

#include "tecore/lifecycle/process_objects.h"
#include "tecore/platform/package_launcher.h"
#include "tecore/util/utf.h"
#include "update/update_fixture.h"

namespace TeCoreTest {
namespace {

using TeCore::Svc::update_package_path;
using TeCore::Svc::update_service;

TEST_F(UpdateTest, InstallStartsThePackageThroughTheLauncherAndRaises83OnTheCallingThread) {
  std::vector<std::filesystem::path> started;
  // Holds a reference to the local vector, so it must be replaced before the test returns.
  TeCore::Platform::set_package_launcher([&](const std::filesystem::path& package) {
    started.push_back(package);
    return true;
  });
  std::vector<std::pair<int, std::thread::id>> raised;
  // Declared after raised and therefore destroyed before it, so the handler cannot write to a dead
  // vector.
  boost::signals2::scoped_connection connection =
      TeCore::Svc::_signal_mgr.lifecycle_changed.connect([&](int action, boost::any value) {
        EXPECT_EQ(boost::any_cast<int>(value), 0);
        raised.emplace_back(action, std::this_thread::get_id());
      });

  download(offer(kilvo::dev::UpdateVariant::good));
  ASSERT_EQ(reports_.successes(), 1);
  EXPECT_TRUE(update_service::install_update(reports_.path()));

  TeCore::Platform::set_package_launcher({});
  EXPECT_EQ(started, std::vector<std::filesystem::path>{update_package_path()});
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].first, TeCore::Svc::UPDATE_INSTALLING);
  // Equal thread ids mean the signal was raised inside install_update's own thread and not handed
  // to a worker.
  EXPECT_EQ(raised[0].second, std::this_thread::get_id());
}

TEST_F(UpdateTest, PackageThatCannotStartRaisesNothing) {
  TeCore::Platform::set_package_launcher([](const std::filesystem::path&) { return false; });
  int raised = 0;
  boost::signals2::scoped_connection connection =
      TeCore::Svc::_signal_mgr.lifecycle_changed.connect([&](int, boost::any) { ++raised; });
  // This path was not downloaded. The call has to return false and leave the lifecycle signal
  // alone.
  EXPECT_FALSE(update_service::install_update(u"/nowhere/Tevaro_Kilvo_Update.exe"));
  TeCore::Platform::set_package_launcher({});
  EXPECT_EQ(raised, 0);
}

// Only the file the download verified is started: not another path, and not
// the package path once something else has been put there.
TEST_F(UpdateTest, InstallStartsOnlyTheVerifiedFile) {
  int started = 0;
  // The comma expression counts the call and then returns true, so a false from install_update
  // cannot stem from the launcher.
  TeCore::Platform::set_package_launcher([&](const std::filesystem::path&) { return ++started, true; });
  download(offer(kilvo::dev::UpdateVariant::good));
  ASSERT_EQ(reports_.successes(), 1);
  const std::filesystem::path other = home_.data_folder() / "other.exe";
  // The copy has the same bytes, so it is refused for being another file and not for its contents.
  std::filesystem::copy_file(update_package_path(), other);
  EXPECT_FALSE(update_service::install_update(TeCore::utf8_to_utf16(other.string())));
  // Replaced under the same name (as an unchecked download would have done).
  std::filesystem::rename(other, update_package_path());
  // Path and bytes both match the verified package here, yet the file is a different one.
  // Recognising it by name or digest alone would let this through.
  EXPECT_FALSE(update_service::install_update(reports_.path()));
  TeCore::Platform::set_package_launcher({});
  EXPECT_EQ(started, 0);
}

// The real launcher on a signed script: the signature block after the
// script's last line never runs, and the owner alone gets to execute it.
TEST_F(UpdateTest, SpawnRunsTheVerifiedPackage) {
  // Lies in the test's own data folder, so a marker from an earlier run cannot be mistaken for
  // this one.
  const std::filesystem::path marker = home_.data_folder() / "ran";
  const std::string script = "#!/bin/sh\necho ran > '" + marker.string() + "'\nexit 0\n";
  download(kilvo::dev::serve_update(service_, "/update/script",
                                    kilvo::dev::signed_package(script, publisher_.signer())));
  ASSERT_EQ(reports_.successes(), 1);

  // Calls the launcher directly, without install_update and its signal.
  ASSERT_TRUE(TeCore::Platform::spawn_package(update_package_path()));
  struct stat info {};
  ASSERT_EQ(::stat(update_package_path().c_str(), &info), 0);
  // The download left 0600; the execute bit for the owner was added by the launcher.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The script runs in another process, so its marker is polled for. The deadline turns a script
  // that never runs into a failure instead of a hang.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(read_file(marker), "ran\n");
}

}  // namespace
}  // namespace TeCoreTest
