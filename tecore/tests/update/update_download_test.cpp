/*
 * Drives the update download against a local service simulator and checks the outcome from three
 * sides: the successes and failures reported, the file at the package path, and the requests the
 * simulator saw. A typical test makes an offer, alters a reply, port or limit, runs the download
 * and reads the counters in reports_. Refused packages sit in a table of maker functions that one
 * parameterised test runs. The last test starts earlier, at the bind reply, and follows the offer
 * through the session to the same download call. Changes to limits_ must precede the download,
 * since a service takes them when it is made.
 */
#include <sys/stat.h>

#include <chrono>
#include <optional>

#include "tecore/session/session_manager.h"
#include "tecore/session/signal_manager.h"
#include "tecore/transport/service_settings.h"
#include "tecore/util/utf.h"
#include "tecore/zrp/replies.h"
#include "update/update_fixture.h"

namespace TeCoreTest {
namespace {

using kilvo::dev::Reply;
using kilvo::dev::UpdateOffer;
using kilvo::dev::UpdateVariant;
using TeCore::Svc::update_package_path;

TEST_F(UpdateTest, GoodPackageGivesItsPathAndTheFileAsServed) {
  const UpdateOffer good = offer(UpdateVariant::good);
  download(good);
  // Fatal on purpose: without a success there is no package file for the checks below to read.
  ASSERT_EQ(reports_.successes(), 1);
  EXPECT_EQ(reports_.failures(), 0);
  EXPECT_EQ(reports_.path(), TeCore::utf8_to_utf16(update_package_path().string()));
  EXPECT_EQ(update_package_path(), home_.data_folder() / "update" / "Tevaro_Kilvo_Update.exe");
  // The digest covers the whole served file, signature included, so the package is stored
  // unstripped.
  EXPECT_EQ(kilvo::dev::md5_digest(read_file(update_package_path())), good.md5);
  // Nobody may run it before install_update gives it the right to.
  struct stat info {};
  ASSERT_EQ(::stat(update_package_path().c_str(), &info), 0);
  // The mask drops the file type bits; 0600 leaves read and write to the owner and execution to
  // nobody.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Has to stop the test when it fails, as the next lines index the first request.
  ASSERT_EQ(service_.request_count(), 1u);
  EXPECT_EQ(service_.requests()[0].method, "GET");
  EXPECT_EQ(service_.requests()[0].path, good.path);
}

TEST_F(UpdateTest, SecondDownloadReplacesTheFirstPackage) {
  download(offer(UpdateVariant::good));
  const std::string shorter = "#!/bin/sh\nexit 0\n";
  // Signed by the same publisher but at another path, so the second offer is as acceptable as the
  // first.
  download(kilvo::dev::serve_update(service_, "/update/short",
                                    kilvo::dev::signed_package(shorter, publisher_.signer())));
  EXPECT_EQ(reports_.successes(), 2);
  // Only the front is compared, because the signature block follows the script in the file.
  EXPECT_EQ(read_file(update_package_path()).substr(0, shorter.size()), shorter);
  // The first package held at least 64 KiB of payload, so a smaller file shows that none of its
  // tail survived beneath the 17-byte script.
  EXPECT_LT(read_file(update_package_path()).size(), payload().size());
}

// Every package the client must refuse, as the simulator serves it.
struct refused_case {
  const char* name;
  // A plain function pointer is enough because the table's lambdas capture nothing; whatever a
  // maker needs comes in through these parameters.
  UpdateOffer (*make)(UpdateTest& test, kilvo::dev::Service& service,
                      const kilvo::dev::testing::TestPublisher& publisher, const std::string& payload);
};

class RefusedPackage : public UpdateTest, public ::testing::WithParamInterface<refused_case> {
 public:
  // Runs inside the test body, not while the table is built, so the maker gets this test's own
  // simulator and publisher.
  UpdateOffer make_offer() { return GetParam().make(*this, service_, publisher_, payload()); }
  // Public door to the protected offer() of the base, which the table's lambdas could not call
  // themselves.
  UpdateOffer offer_variant(UpdateVariant variant) { return offer(variant); }
};

// The cast holds only while the object really is a RefusedPackage, which make_offer() ensures by
// passing itself. Calling this from a plain UpdateTest would be undefined behaviour.
UpdateOffer variant(UpdateTest& test, UpdateVariant which) {
  return static_cast<RefusedPackage&>(test).offer_variant(which);
}

// The offer carries the digest of what is served, so with a bad signer the signature check is what
// has to refuse the package.
UpdateOffer signed_by(kilvo::dev::Service& service, const kilvo::dev::PackageSigner& signer,
                      const std::string& payload) {
  return kilvo::dev::serve_update(service, "/update/package", kilvo::dev::signed_package(payload, signer));
}

// Each row breaks one thing and leaves the rest of the offer usable, so a row that passes points
// at the check that is gone. The names become test names and must stay unique and alphanumeric.
const refused_case kRefused[] = {
    {"WrongDigest", [](auto& t, auto&, auto&, auto&) { return variant(t, UpdateVariant::wrong_digest); }},
    {"Unsigned", [](auto& t, auto&, auto&, auto&) { return variant(t, UpdateVariant::unsigned_package); }},
    {"OtherPublisher",
     [](auto& t, auto&, auto&, auto&) { return variant(t, UpdateVariant::other_publisher); }},
    {"ExpiredSigner", [](auto&, auto& service, auto& publisher,
                         auto& payload) { return signed_by(service, publisher.expired_signer(), payload); }},
    {"RevokedSigner", [](auto&, auto& service, auto& publisher,
                         auto& payload) { return signed_by(service, publisher.revoked_signer(), payload); }},
    {"NoRevocationList",
     [](auto&, auto& service, auto& publisher, auto& payload) {
       return signed_by(service, publisher.signer_without_crl(), payload);
     }},
    {"PayloadChangedAfterSigning",
     [](auto&, auto& service, auto& publisher, auto& payload) {
       std::string package = kilvo::dev::signed_package(payload, publisher.signer());
       package[20] ^= 1;  // inside the payload; the offer's digest is that of the changed bytes
       return kilvo::dev::serve_update(service, "/update/package", package);
     }},
    {"BrokenSignatureBlock",
     [](auto&, auto& service, auto&, auto& payload) {
       return kilvo::dev::serve_update(service, "/update/package",
                                       kilvo::dev::package_with_signature(payload, "not a signature"));
     }},
    {"EmptyBody", [](auto&, auto& service, auto&,
                     auto&) { return kilvo::dev::serve_update(service, "/update/package", ""); }},
    {"NotFound",
     [](auto& t, auto& service, auto&, auto&) {
       // Served normally first and then overridden, so path and digest are those of a good package
       // and only the status differs.
       UpdateOffer good = variant(t, UpdateVariant::good);
       service.set_path_reply(good.path, Reply::status_only(404));
       return good;
     }},
    {"RefusedConnection",
     [](auto& t, auto&, auto&, auto&) {
       UpdateOffer good = variant(t, UpdateVariant::good);
       // The good package stays on the simulator; the offer just points to a port where nobody
       // listens.
       good.port = kilvo::dev::Service::unused_port();
       return good;
     }},
};

// The zero of the name is checked in the failure handler that download_reports::connect installs.
// Here the counts show that a refusal is reported exactly once and not also as a success.
TEST_P(RefusedPackage, FailsWithZero) {
  download(make_offer());
  EXPECT_EQ(reports_.failures(), 1);
  EXPECT_EQ(reports_.successes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Packages, RefusedPackage, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// A refused download goes nowhere near the package path: the package an
// earlier offer delivered stays as it was, and no temporary file is left.
TEST_F(UpdateTest, ARefusedOfferLeavesTheAcceptedPackageInPlace) {
  const UpdateOffer good = offer(UpdateVariant::good);
  download(good);
  ASSERT_EQ(reports_.successes(), 1);
  // Both refused downloads report into the same counters as the accepted one, hence two failures
  // next to one success.
  download(offer(UpdateVariant::wrong_digest));
  download(offer(UpdateVariant::unsigned_package));
  EXPECT_EQ(reports_.failures(), 2);
  EXPECT_EQ(kilvo::dev::md5_digest(read_file(update_package_path())), good.md5);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(update_package_path().parent_path()))
    left.push_back(entry.path().filename().string());
  // Comparing the whole listing catches a leftover temporary file under whatever name it has.
  EXPECT_EQ(left, std::vector<std::string>{"Tevaro_Kilvo_Update.exe"});
}

// A body beyond the size bound fails, whether its length is announced or
// only counted as it comes.
TEST_F(UpdateTest, ABodyBeyondTheSizeBoundFails) {
  // Far below both bodies: the good package exceeds 64 KiB and the chunked one has 5000 bytes.
  limits_.max_bytes = 1000;
  const UpdateOffer announced = offer(UpdateVariant::good);
  download(announced);
  kilvo::dev::Reply chunked = kilvo::dev::Reply::octets(std::string(5000, 'x'));
  // A chunked reply carries no Content-Length, so the client learns the size only by counting what
  // it receives.
  chunked.framing = kilvo::dev::Framing::chunked;
  service_.set_path_reply("/update/chunked", chunked);
  UpdateOffer counted = announced;
  counted.path = "/update/chunked";
  download(counted);
  EXPECT_EQ(reports_.failures(), 2);
  EXPECT_EQ(reports_.successes(), 0);
  EXPECT_FALSE(std::filesystem::exists(update_package_path()));
}

TEST_F(UpdateTest, OfferForAnotherSchemeOrHostIsRefusedUnsent) {
  const UpdateOffer good = offer(UpdateVariant::good);
  const std::string port = std::to_string(good.port);
  // All elements must be std::string for the list's type to be deduced, which is why the one bare
  // literal is wrapped. The rows cover other schemes, user information, a space after the port and
  // an upper-case scheme.
  for (const std::string& url :
       {"https://127.0.0.1:" + port + good.path, "ftp://127.0.0.1:" + port + good.path,
        std::string("file:///etc/passwd"), "http://user@127.0.0.1:" + port + good.path,
        "http://127.0.0.1:" + port + " /x", "HTTP://127.0.0.1:" + port + good.path}) {
    // Calls the service directly, since download() would build the address from an offer.
    make_service()->download_update(url, good.md5);
  }
  EXPECT_EQ(reports_.failures(), 6);
  // The port is the simulator's real one, so an http request that did go out would be counted
  // here.
  EXPECT_EQ(service_.request_count(), 0u);
}

TEST_F(UpdateTest, RedirectIsNotFollowed) {
  const UpdateOffer good = offer(UpdateVariant::good);
  Reply moved = Reply::status_only(302);
  // The target is the good package and the digest matches it, so following the redirect would end
  // in a success and a second request.
  moved.headers = {{"Location", "http://127.0.0.1:" + std::to_string(good.port) + good.path}};
  service_.set_path_reply("/update/moved", moved);
  UpdateOffer redirected = good;
  redirected.path = "/update/moved";
  download(redirected);
  EXPECT_EQ(reports_.failures(), 1);
  EXPECT_EQ(service_.request_count(), 1u);
}

TEST_F(UpdateTest, StallFailsWithinTheLowSpeedLimit) {
  // Set before the download, because make_service() hands the limits over when it creates the
  // service.
  limits_.low_speed_time = std::chrono::seconds(1);
  // A small first half, so that libcurl's speed average falls under the
  // limit at once.
  const UpdateOffer stalled = kilvo::dev::offer_update(service_, UpdateVariant::stalled,
                                                       std::string(1024, 'x'), publisher_.update_signers());
  const auto start = std::chrono::steady_clock::now();
  download(stalled);
  EXPECT_EQ(reports_.failures(), 1);
  // Generous next to the one-second limit, yet low enough to show that the stall was cut off.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A package that keeps coming just fast enough for the low-speed bound still
// ends at the overall limit, and nothing of it stays.
TEST_F(UpdateTest, ASteadyButEndlessDownloadEndsAtTheOverallLimit) {
  limits_.total_time = std::chrono::seconds(2);
  const UpdateOffer good = offer(UpdateVariant::good);
  // 64 bytes every 50 ms: above the low-speed bound, and about a minute for
  // the 64 KiB body.
  Reply slow = Reply::octets(std::string(64 * 1024, 'x'));
  // 64 KiB in pieces of 64 bytes makes 1024 pieces, or about 51 seconds at 50 ms each. The 30
  // seconds allowed below lie between that and the two-second limit, so they tell the two endings
  // apart.
  slow.delivery = kilvo::dev::Delivery::trickle;
  service_.set_path_reply("/update/slow", slow);
  UpdateOffer trickled = good;
  trickled.path = "/update/slow";
  const auto start = std::chrono::steady_clock::now();
  download(trickled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
      << "ended by the limit, not the body";
  EXPECT_EQ(reports_.failures(), 1);
  EXPECT_EQ(reports_.successes(), 0);
  EXPECT_FALSE(std::filesystem::exists(update_package_path()));
}

// The whole road: the bind reply offers the package, the session raises the
// offer, and the address the GUI builds from it downloads a verified package.
TEST_F(UpdateTest, BindOfferReachesTheSessionAndLeadsToThePackage) {
  const UpdateOffer good = offer(UpdateVariant::good);
  // Must happen before the login, as the offer travels in the reply to the bind.
  kilvo::dev::offer_update_on_bind(service_, good);
  TeCore::service_settings settings;
  settings.host = "127.0.0.1";
  settings.zrp_port = std::to_string(service_.zrp_port());
  // The session manager is not given an address, so the settings have to be in place before it is
  // created.
  TeCore::set_service_settings(settings);

  TeCore::Svc::SignalManager signals;
  std::optional<TeCore::Zrp::ZRPUpradeInfo> offered;
  signals.session_changed.connect([&](int action, boost::any value) {
    // The action is tested before the cast, because boost::any_cast throws when the value holds
    // another type.
    if (action == TeCore::Svc::UPGRADE_AVAILABLE)
      offered = boost::any_cast<TeCore::Zrp::ZRPUpradeInfo>(value);
  });
  {
    // Holds a reference to signals; the inner block ends its life before signals is used again and
    // destroyed.
    TeCore::Svc::session_manager sessions(signals);
    TeCore::Mdl::User user;
    user.account = u"13800000000";
    sessions.handle_login(std::string(36, '1'), user);
  }
  // The handler writes to offered, so the result is looked at only after this call.
  signals.processSignals();
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->md5, good.md5);
  const std::string url = "http://" + offered->host + ":" + std::to_string(offered->port) + offered->path;
  // Ties the address put together from host, port and path to the one the simulator serves; the
  // download then uses the assembled one.
  EXPECT_EQ(url, good.url());
  make_service()->download_update(url, offered->md5);
  EXPECT_EQ(reports_.successes(), 1);
}

}  // namespace
}  // namespace TeCoreTest
