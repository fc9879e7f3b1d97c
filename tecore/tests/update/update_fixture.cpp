/*
 * Connects the update service to the simulator and records its outcome for the tests. An offer
 * sets up a package in the simulator, download() passes its address and digest to a newly made
 * service, and the service's callbacks end in download_reports::add, which counts under a mutex.
 * The proxy source is process-wide, so the fixture sets it on construction and clears it on
 * destruction.
 */
#include "update/update_fixture.h"

#include <fstream>
#include <sstream>

#include "tecore/transport/transport_hooks.h"

namespace TeCoreTest {

using TeCore::Svc::update_service;

// The handlers capture this, so the recorder must outlive any service that can still report.
void download_reports::connect(update_service& service) {
  service.on_success = [this](boost::any value) { add(boost::any_cast<std::u16string>(value)); };
  // A failure has to carry the int 0; another value fails the test, and another type makes the
  // cast throw.
  service.on_failure = [this](boost::any value) {
    EXPECT_EQ(boost::any_cast<int>(value), 0);
    add(std::nullopt);
  };
  service.on_cancelled = [] { ADD_FAILURE() << "the download reports no cancellation"; };
}

// No path means failure. After a failure path_ still holds the path of the last success.
void download_reports::add(std::optional<std::u16string> path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (path) {
    ++successes_;
    path_ = *path;
  } else {
    ++failures_;
  }
  changed_.notify_all();
}

int download_reports::successes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return successes_;
}

int download_reports::failures() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failures_;
}

std::u16string download_reports::path() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return path_;
}

// The counters are never reset, so once anything has been reported this returns true at once. It
// waits for a first report, not for the next one.
bool download_reports::wait(std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return successes_ + failures_ > 0; });
}

UpdateTest::UpdateTest() {
  // A default record keeps the proxy settings of the machine out of the tests; UpdateProxy
  // installs its own later.
  TeCore::set_proxy_source([] { return TeCore::proxy_record{}; });
  limits_.connect_timeout = std::chrono::seconds(5);
}

UpdateTest::~UpdateTest() { TeCore::set_proxy_source({}); }

// Reads limits_ at the time of the call and trusts only the fixture's own publisher certificate.
boost::shared_ptr<update_service> UpdateTest::make_service() {
  auto service =
      boost::make_shared<update_service>(TeCore::Platform::package_verifier(publisher_.publisher_pem()));
  service->set_limits(limits_);
  reports_.connect(*service);
  return service;
}

void UpdateTest::download(const kilvo::dev::UpdateOffer& offer) {
  // The temporary service is released when this statement ends, and callers read the reports right
  // afterwards.
  make_service()->download_update(offer.url(), offer.md5);
}

kilvo::dev::UpdateOffer UpdateTest::offer(kilvo::dev::UpdateVariant variant) {
  return kilvo::dev::offer_update(service_, variant, payload(), publisher_.update_signers());
}

// A file that is missing or cannot be opened reads as empty text, just like an empty one.
std::string UpdateTest::read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const std::string& UpdateTest::payload() {
  static const std::string bytes = [] {
    // The exit on the second line stops a shell before the filler. Lines are added until 64 KiB is
    // reached, so the size overshoots by less than one line.
    std::string text = "#!/bin/sh\nexit 0\n";
    for (int i = 0; text.size() < 64 * 1024; ++i) text += "# line " + std::to_string(i) + "\n";
    return text;
  }();
  return bytes;
}

}  // namespace TeCoreTest
