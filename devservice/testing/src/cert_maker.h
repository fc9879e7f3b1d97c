#pragma once

// Keys, certificates and CRLs made with OpenSSL for the test PKIs.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kilvo::dev::testing {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;
using CrlPtr = std::unique_ptr<X509_CRL, decltype(&X509_CRL_free)>;

// The extensions of one certificate, in OpenSSL's configuration syntax.
using Extensions = std::vector<std::pair<int, std::string>>;

// Seconds from now.
struct Validity {
  long not_before = -3600;
  long not_after = 30L * 24 * 3600;
};

// Throws std::runtime_error naming `what` unless `ok`.
void check(bool ok, const char* what);

KeyPtr make_key();  // P-256
Extensions ca_extensions();
Extensions server_extensions(const std::string& alt_names);
Extensions code_signing_extensions();

// Signs a certificate for `key` named `common_name`; without an issuer it signs itself.
CertPtr make_certificate(EVP_PKEY* key, const std::string& common_name, X509* issuer, EVP_PKEY* issuer_key,
                         const Extensions& extensions, Validity validity = {});
// A CRL of `issuer`, current for 30 days, listing `revoked`.
CrlPtr make_crl(X509* issuer, EVP_PKEY* issuer_key, const std::vector<X509*>& revoked);

void write_certificate(const std::string& path, X509* cert);
void write_key(const std::string& path, EVP_PKEY* key);
void write_crl(const std::string& path, X509_CRL* crl);

}  // namespace kilvo::dev::testing
