#include "devservice/testing/test_pki.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kilvo::dev::testing {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what + " failed");
}

KeyPtr make_key() {
  KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free);
  check(key != nullptr, "key generation");
  return key;
}

// The extensions of one certificate, in OpenSSL's configuration syntax.
using Extensions = std::vector<std::pair<int, std::string>>;

Extensions ca_extensions() {
  return {{NID_basic_constraints, "critical,CA:TRUE"},
          {NID_key_usage, "critical,keyCertSign,cRLSign"},
          {NID_subject_key_identifier, "hash"}};
}

Extensions leaf_extensions(const std::string& alt_names) {
  return {{NID_basic_constraints, "critical,CA:FALSE"},
          {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
          {NID_ext_key_usage, "serverAuth"},
          {NID_subject_alt_name, alt_names},
          {NID_subject_key_identifier, "hash"},
          {NID_authority_key_identifier, "keyid:always"}};
}

void set_serial(X509* cert) {
  std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), &BN_free);
  check(serial && BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial number");
  check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr, "serial number");
}

void add_extensions(X509* cert, X509* issuer, const Extensions& extensions) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  for (const auto& [nid, value] : extensions) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "certificate extension");
    const int added = X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
    check(added == 1, "certificate extension");
  }
}

// Signs a certificate for `key` named `common_name`; without an issuer it signs itself.
CertPtr make_certificate(EVP_PKEY* key, const std::string& common_name, X509* issuer, EVP_PKEY* issuer_key,
                         const Extensions& extensions) {
  CertPtr cert(X509_new(), &X509_free);
  check(cert != nullptr, "certificate");
  check(X509_set_version(cert.get(), 2) == 1, "certificate version");
  set_serial(cert.get());
  check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr, "validity");
  check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600) != nullptr, "validity");
  check(X509_set_pubkey(cert.get(), key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(cert.get());
  check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Kilvo Test"), -1, -1, 0) == 1,
        "subject");
  check(
      X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                 reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0) == 1,
      "subject");
  X509* signer = issuer ? issuer : cert.get();
  check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1, "issuer");
  add_extensions(cert.get(), signer, extensions);
  check(X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256()) > 0, "signature");
  return cert;
}

using FilePtr = std::unique_ptr<FILE, decltype(&std::fclose)>;

FilePtr open_for_writing(const std::string& path, mode_t mode) {
  FilePtr file(std::fopen(path.c_str(), "wx"), &std::fclose);
  check(file != nullptr, "opening a PEM file");
  check(::chmod(path.c_str(), mode) == 0, "setting a PEM file's mode");
  return file;
}

void write_certificate(const std::string& path, X509* cert) {
  const FilePtr file = open_for_writing(path, 0644);
  check(PEM_write_X509(file.get(), cert) == 1, "writing a certificate");
}

void write_key(const std::string& path, EVP_PKEY* key) {
  const FilePtr file = open_for_writing(path, 0600);
  check(PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing a key");
}

TlsIdentity write_identity(const TempDir& dir, const std::string& name, X509* cert, EVP_PKEY* key) {
  TlsIdentity identity{dir.file(name + ".pem"), dir.file(name + "-key.pem")};
  write_certificate(identity.certificate_chain_file, cert);
  write_key(identity.private_key_file, key);
  return identity;
}

}  // namespace

TestPki::TestPki() : dir_("kilvo-pki") {
  const KeyPtr ca_key = make_key();
  const CertPtr ca = make_certificate(ca_key.get(), "Kilvo Test CA", nullptr, nullptr, ca_extensions());
  ca_file_ = dir_.file("ca.pem");
  write_certificate(ca_file_, ca.get());

  const KeyPtr server_key = make_key();
  const CertPtr server = make_certificate(server_key.get(), "localhost", ca.get(), ca_key.get(),
                                          leaf_extensions("DNS:localhost,IP:127.0.0.1,IP:::1"));
  server_ = write_identity(dir_, "server", server.get(), server_key.get());

  const KeyPtr wrong_key = make_key();
  const CertPtr wrong = make_certificate(wrong_key.get(), "wrong-host.test", ca.get(), ca_key.get(),
                                         leaf_extensions("DNS:wrong-host.test"));
  wrong_host_ = write_identity(dir_, "wrong-host", wrong.get(), wrong_key.get());

  const KeyPtr self_key = make_key();
  const CertPtr self = make_certificate(self_key.get(), "localhost", nullptr, nullptr,
                                        leaf_extensions("DNS:localhost,IP:127.0.0.1"));
  untrusted_ = write_identity(dir_, "untrusted", self.get(), self_key.get());
}

}  // namespace kilvo::dev::testing
