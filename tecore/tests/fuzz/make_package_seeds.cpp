// Writes real update packages, signed as the update tests sign them (the
// simulator's package maker and a test publisher made on the spot), into a
// folder: the seeds of the package trailer fuzz target. Each carries a whole
// signature block that parses, so the fuzzer starts beyond the trailer; none
// verifies there, since that target trusts a publisher of its own.
//
// Not built by default: cmake --build build --target make_package_seeds, then
// build/tecore/tests/fuzz/make_package_seeds tecore/tests/fuzz/corpus/package_trailer_fuzzer

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "devservice/testing/test_publisher.h"
#include "devservice/update_package.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const kilvo::dev::testing::TestPublisher publisher;
  const std::string payload = "#!/bin/sh\necho 'the update runs'\n";
  const struct {
    const char* name;
    const kilvo::dev::PackageSigner& signer;
  } packages[] = {
      {"signed", publisher.signer()},
      {"signed-by-expired-signer", publisher.expired_signer()},
      {"signed-by-revoked-signer", publisher.revoked_signer()},
      {"signed-without-crl", publisher.signer_without_crl()},
      {"signed-by-other-publisher", publisher.other_publisher()},
  };
  for (const auto& package : packages) {
    std::ofstream out(folder / package.name, std::ios::binary | std::ios::trunc);
    out << kilvo::dev::signed_package(payload, package.signer);
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (folder / package.name).c_str());
      return 1;
    }
  }
  return 0;
}
