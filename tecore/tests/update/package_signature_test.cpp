/*
 * Checks that an update package is accepted only when its signature block fits its own payload and
 * was made by a signer the configured publisher vouches for. Tests build package bytes in memory,
 * write them to a file in a temporary directory and run a package_verifier on that path. The
 * fixture supplies the publisher's certificate and a range of good and bad signers.
 */
#include "tecore/platform/package_signature.h"

#include <gtest/gtest.h>

#include <fstream>

#include "devservice/testing/temp_dir.h"
#include "devservice/testing/test_publisher.h"
#include "devservice/update_package.h"

namespace TeCoreTest {
namespace {

using kilvo::dev::package_with_signature;
using TeCore::Platform::package_verifier;

class PackageSignature : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& bytes) {
    const std::string path = dir_.file("package");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the verifier opens the path. Truncating matters because every call reuses the same file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  bool verify(const std::string& bytes, std::string* reason = nullptr) {
    return package_verifier(publisher_.publisher_pem()).verify(write(bytes), reason);
  }

  kilvo::dev::testing::TempDir dir_;
  kilvo::dev::testing::TestPublisher publisher_;
};

TEST_F(PackageSignature, SignedByThePublisherVerifies) {
  std::string reason;
  EXPECT_TRUE(verify(kilvo::dev::signed_package("payload", publisher_.signer()), &reason)) << reason;
  // An empty payload is still a valid package as long as its signature matches.
  EXPECT_TRUE(verify(kilvo::dev::signed_package("", publisher_.signer()), &reason)) << reason;
}

// Each signer the publisher must not be taken for, with the reason it fails.
TEST_F(PackageSignature, UntrustedSignersFailForTheirReason) {
  const std::pair<const kilvo::dev::PackageSigner*, const char*> cases[] = {
      {&publisher_.other_publisher(), "unable to get local issuer certificate"},
      {&publisher_.expired_signer(), "certificate has expired"},
      {&publisher_.revoked_signer(), "certificate revoked"},
      {&publisher_.signer_without_crl(), "unable to get certificate CRL"},
  };
  for (const auto& [signer, expected] : cases) {
    std::string reason;
    EXPECT_FALSE(verify(kilvo::dev::signed_package("payload", *signer), &reason));
    // Searches for the text instead of comparing, so the verifier may add its own words around it.
    EXPECT_NE(reason.find(expected), std::string::npos) << reason;
  }
}

TEST_F(PackageSignature, MalformedBlocksFail) {
  const std::string good = kilvo::dev::signed_package("payload", publisher_.signer());
  std::string huge_length = good;
  // Nine from the end is the byte just before the last eight. Setting it makes the stated length
  // far larger than the file.
  huge_length[huge_length.size() - 9] = '\x7f';  // the length's top byte
  std::string zero_length = package_with_signature("payload", "");
  // Losing a single byte at the end is enough to spoil the block.
  std::string cut = good.substr(0, good.size() - 1);
  const std::string cases[] = {"",          "KILVOSIG",
                               huge_length, zero_length,
                               cut,         package_with_signature("payload", std::string(1000, '\x30'))};
  for (const std::string& bytes : cases) EXPECT_FALSE(verify(bytes)) << bytes.size();
}

TEST_F(PackageSignature, SignatureOfAnotherPayloadFails) {
  const std::string one = kilvo::dev::signed_package("payload one", publisher_.signer());
  const std::string two = kilvo::dev::signed_package("payload two", publisher_.signer());
  // The first payload with the second one's signature block.
  EXPECT_FALSE(verify("payload one" + two.substr(std::string("payload two").size())));
  // The untouched first package still verifies, so the refusal above comes from the swapped block.
  EXPECT_TRUE(verify(one));
}

TEST_F(PackageSignature, NoPublisherTrustsNothing) {
  const std::string good = kilvo::dev::signed_package("payload", publisher_.signer());
  // The package is good in both of these checks; only the publisher certificate is absent or
  // unreadable, and that must refuse rather than accept.
  EXPECT_FALSE(package_verifier("").verify(write(good)));
  EXPECT_FALSE(
      package_verifier("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n").verify(write(good)));
  EXPECT_FALSE(package_verifier(publisher_.publisher_pem()).verify(dir_.file("missing")));
}

}  // namespace
}  // namespace TeCoreTest
