#pragma once

// A publisher of update packages for tests, made fresh by every fixture: a
// publisher CA with its current CRL, code-signing certificates under it (one
// good, one expired, one revoked) and another publisher's CA and signer.
// Keys are P-256; nothing is kept in the source tree.

#include <string>

#include "devservice/testing/temp_dir.h"
#include "devservice/update_package.h"

namespace kilvo::dev::testing {

class TestPublisher {
 public:
  // Throws std::runtime_error when OpenSSL fails.
  TestPublisher();

  // The publisher CA's certificate: what a client trusts (PEM file and text).
  const std::string& publisher_file() const { return publisher_file_; }
  std::string publisher_pem() const;

  // Valid, allowed to sign code, with the CA's CRL.
  const PackageSigner& signer() const { return signer_; }
  // As signer(), but the certificate's validity ended a month ago.
  const PackageSigner& expired_signer() const { return expired_; }
  // As signer(), but listed in the CA's CRL.
  const PackageSigner& revoked_signer() const { return revoked_; }
  // signer() without any CRL in the signature.
  const PackageSigner& signer_without_crl() const { return without_crl_; }
  // A valid signer under another CA, with that CA's CRL.
  const PackageSigner& other_publisher() const { return other_; }

  UpdateSigners update_signers() const { return {signer_, other_}; }

 private:
  TempDir dir_;
  std::string publisher_file_;
  PackageSigner signer_;
  PackageSigner expired_;
  PackageSigner revoked_;
  PackageSigner without_crl_;
  PackageSigner other_;
};

}  // namespace kilvo::dev::testing
