#pragma once
// A data folder of its own, the service simulator, a test publisher and a
// recorder of what the update service reports.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "devservice/service.h"
#include "devservice/testing/test_publisher.h"
#include "devservice/update_package.h"
#include "platform/temp_config_home.h"
#include "tecore/services/update_service.h"

namespace TeCoreTest {

// What one download reported.
class download_reports {
 public:
  void connect(TeCore::Svc::update_service& service);
  int successes() const;
  int failures() const;
  std::u16string path() const;
  // Waits until some report arrived; false after `limit`.
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

 private:
  void add(std::optional<std::u16string> path);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int successes_ = 0;
  int failures_ = 0;
  std::u16string path_;
};

class UpdateTest : public ::testing::Test {
 protected:
  UpdateTest();
  ~UpdateTest() override;

  boost::shared_ptr<TeCore::Svc::update_service> make_service();
  // Runs a download of `offer` on this thread.
  void download(const kilvo::dev::UpdateOffer& offer);
  kilvo::dev::UpdateOffer offer(kilvo::dev::UpdateVariant variant);
  static std::string read_file(const std::filesystem::path& file);

  // Big enough that a trickle (64 bytes every 50 ms) runs for minutes.
  static const std::string& payload();

  TempConfigHome home_;
  kilvo::dev::testing::TestPublisher publisher_;
  kilvo::dev::Service service_;
  download_reports reports_;
  TeCore::Svc::download_limits limits_;
};

}  // namespace TeCoreTest
