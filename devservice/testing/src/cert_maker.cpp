/*
 * Builds keys, certificates and CRLs in memory with OpenSSL and writes them out as PEM files. A
 * caller makes a key, hands it to make_certificate with an issuer or without one, and may then
 * pass finished certificates to make_crl, which takes only their serial numbers. Failures end in
 * check, which throws, so owning pointers free what was built up to that point.
 */
#include "cert_maker.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>

namespace kilvo::dev::testing {
namespace {

// Fills in up to 64 random bits, so certificates of one issuer need no shared counter. add_revoked
// later identifies a certificate by this number.
void set_serial(X509* cert) {
  std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), &BN_free);
  check(serial && BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial number");
  check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr, "serial number");
}

// The context carries both certificates because some values are computed from them: "hash" from
// the subject's public key, "keyid" from the issuer's subject key identifier. The public key must
// therefore be set before this runs.
void add_extensions(X509* cert, X509* issuer, const Extensions& extensions) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  for (const auto& [nid, value] : extensions) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "certificate extension");
    const int added = X509_add_ext(cert, extension, -1);
    // X509_add_ext stores a copy, so this one is freed whether or not it was added, and before
    // check can throw.
    X509_EXTENSION_free(extension);
    check(added == 1, "certificate extension");
  }
}

void add_name_entry(X509_NAME* name, const char* field, const std::string& value) {
  check(X509_NAME_add_entry_by_txt(name, field, MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0) == 1,
        "subject");
}

using FilePtr = std::unique_ptr<FILE, decltype(&std::fclose)>;

FilePtr open_for_writing(const std::string& path, mode_t mode) {
  // The "x" makes fopen fail when the path exists, so reusing a name within one folder throws
  // instead of overwriting the earlier file.
  FilePtr file(std::fopen(path.c_str(), "wx"), &std::fclose);
  check(file != nullptr, "opening a PEM file");
  // The mode is set while the file is still empty, so a key is never written under the default
  // mode.
  check(::chmod(path.c_str(), mode) == 0, "setting a PEM file's mode");
  return file;
}

void add_revoked(X509_CRL* crl, X509* cert) {
  X509_REVOKED* entry = X509_REVOKED_new();
  check(entry != nullptr, "CRL entry");
  std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> when(X509_gmtime_adj(nullptr, -60), &ASN1_TIME_free);
  const bool ok = when && X509_REVOKED_set_serialNumber(entry, X509_get_serialNumber(cert)) == 1 &&
                  X509_REVOKED_set_revocationDate(entry, when.get()) == 1 &&
                  X509_CRL_add0_revoked(crl, entry) == 1;
  // X509_CRL_add0_revoked takes ownership only when it succeeds. After any failure the entry still
  // belongs to this function and has to be freed before check throws.
  if (!ok) X509_REVOKED_free(entry);
  check(ok, "CRL entry");
}

}  // namespace

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what + " failed");
}

KeyPtr make_key() {
  KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free);
  check(key != nullptr, "key generation");
  return key;
}

Extensions ca_extensions() {
  return {{NID_basic_constraints, "critical,CA:TRUE"},
          {NID_key_usage, "critical,keyCertSign,cRLSign"},
          {NID_subject_key_identifier, "hash"}};
}

Extensions server_extensions(const std::string& alt_names) {
  return {{NID_basic_constraints, "critical,CA:FALSE"},
          {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
          {NID_ext_key_usage, "serverAuth"},
          {NID_subject_alt_name, alt_names},
          {NID_subject_key_identifier, "hash"},
          {NID_authority_key_identifier, "keyid:always"}};
}

Extensions code_signing_extensions() {
  return {{NID_basic_constraints, "critical,CA:FALSE"},
          {NID_key_usage, "critical,digitalSignature"},
          {NID_ext_key_usage, "codeSigning"},
          {NID_subject_key_identifier, "hash"},
          {NID_authority_key_identifier, "keyid:always"}};
}

CertPtr make_certificate(EVP_PKEY* key, const std::string& common_name, X509* issuer, EVP_PKEY* issuer_key,
                         const Extensions& extensions, Validity validity) {
  CertPtr cert(X509_new(), &X509_free);
  check(cert != nullptr, "certificate");
  // Versions are stored counting from zero, so 2 means X.509 v3, the version that has extensions.
  check(X509_set_version(cert.get(), 2) == 1, "certificate version");
  set_serial(cert.get());
  check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), validity.not_before) != nullptr, "validity");
  check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), validity.not_after) != nullptr, "validity");
  check(X509_set_pubkey(cert.get(), key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(cert.get());
  add_name_entry(name, "O", "Kilvo Test");
  add_name_entry(name, "CN", common_name);
  // Without an issuer the certificate stands in for it, so its subject must be complete before the
  // next step copies the issuer name.
  X509* signer = issuer ? issuer : cert.get();
  check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1, "issuer");
  add_extensions(cert.get(), signer, extensions);
  // Signing comes last because the signature covers everything set above. X509_sign returns the
  // signature's size, hence the test for more than zero.
  check(X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256()) > 0, "signature");
  return cert;
}

CrlPtr make_crl(X509* issuer, EVP_PKEY* issuer_key, const std::vector<X509*>& revoked) {
  CrlPtr crl(X509_CRL_new(), &X509_CRL_free);
  check(crl != nullptr && X509_CRL_set_version(crl.get(), 1) == 1, "CRL");
  check(X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(issuer)) == 1, "CRL issuer");
  std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> last(X509_gmtime_adj(nullptr, -3600),
                                                             &ASN1_TIME_free);
  std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> next(X509_gmtime_adj(nullptr, 30L * 24 * 3600),
                                                             &ASN1_TIME_free);
  check(last && next && X509_CRL_set1_lastUpdate(crl.get(), last.get()) == 1 &&
            X509_CRL_set1_nextUpdate(crl.get(), next.get()) == 1,
        "CRL dates");
  // An empty list gives a valid CRL that revokes nothing. Entries are added and sorted before
  // signing, since the signature covers them.
  for (X509* cert : revoked) add_revoked(crl.get(), cert);
  check(X509_CRL_sort(crl.get()) == 1, "CRL order");
  check(X509_CRL_sign(crl.get(), issuer_key, EVP_sha256()) > 0, "CRL signature");
  return crl;
}

void write_certificate(const std::string& path, X509* cert) {
  const FilePtr file = open_for_writing(path, 0644);
  check(PEM_write_X509(file.get(), cert) == 1, "writing a certificate");
}

void write_key(const std::string& path, EVP_PKEY* key) {
  // The key is readable by its owner only. The null cipher and password arguments leave it
  // unencrypted, so it loads without a passphrase.
  const FilePtr file = open_for_writing(path, 0600);
  check(PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing a key");
}

void write_crl(const std::string& path, X509_CRL* crl) {
  const FilePtr file = open_for_writing(path, 0644);
  check(PEM_write_X509_CRL(file.get(), crl) == 1, "writing a CRL");
}

}  // namespace kilvo::dev::testing
