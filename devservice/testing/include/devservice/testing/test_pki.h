#pragma once

// Certificates for TLS tests, made fresh by every fixture with OpenSSL so that no
// key is ever kept in the source tree. All keys are P-256; certificates are valid
// from an hour ago for 30 days.

#include <string>

#include "devservice/service.h"
#include "devservice/testing/temp_dir.h"

namespace kilvo::dev::testing {

class TestPki {
 public:
  // Makes every file below a new temporary folder; throws std::runtime_error when
  // OpenSSL fails.
  TestPki();

  // The test CA's certificate (PEM): the one trust anchor a client should load.
  const std::string& ca_file() const { return ca_file_; }
  // Signed by the test CA for "localhost", 127.0.0.1 and ::1 (subject alternative names).
  const TlsIdentity& server() const { return server_; }
  // Signed by the test CA, but only for "wrong-host.test": fails host name checks.
  const TlsIdentity& wrong_host() const { return wrong_host_; }
  // Self-signed for "localhost" and 127.0.0.1: fails the chain check against the test CA.
  const TlsIdentity& untrusted() const { return untrusted_; }
  // Signed for "localhost" and 127.0.0.1 by another CA, which no client trusts.
  const TlsIdentity& other_ca() const { return other_ca_; }
  // Signed by the test CA for "localhost" and 127.0.0.1, but expired yesterday.
  const TlsIdentity& expired() const { return expired_; }
  const std::string& folder() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::string ca_file_;
  TlsIdentity server_;
  TlsIdentity wrong_host_;
  TlsIdentity untrusted_;
  TlsIdentity other_ca_;
  TlsIdentity expired_;
};

}  // namespace kilvo::dev::testing
