/*
 * Signs update payloads with OpenSSL CMS and appends the signature to the payload. The
 * certificates and key are read from PEM files, a detached signature is made over the payload, and
 * package_with_signature lays out payload, DER signature, four-byte length and magic. As the
 * length and magic come last, a reader can find the signature from the end of the file. Failures
 * of the checked steps are thrown as std::runtime_error.
 */
#include "devservice/update_package.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace kilvo::dev {
namespace {

using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)>;
using CertsPtr = std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)>;

constexpr std::string_view kMagic = "KILVOSIG";

// Turns an OpenSSL result into an exception; the smart pointers then release what was already
// opened.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("package signing: ") + what + " failed");
}

BioPtr open_file(const std::string& path) {
  BioPtr file(BIO_new_file(path.c_str(), "r"), &BIO_free);
  check(file != nullptr, ("opening " + path).c_str());
  return file;
}

// The signer's certificate, then the rest of the file as extra certificates.
CertsPtr read_certificates(const std::string& path) {
  const BioPtr file = open_file(path);
  // This list owns its certificates: its deleter frees each one along with the list.
  CertsPtr certs(sk_X509_new_null(), [](STACK_OF(X509) * list) { sk_X509_pop_free(list, X509_free); });
  while (X509* cert = PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr))
    sk_X509_push(certs.get(), cert);
  // The loop ends when no further certificate can be read, which is also how the end of the file
  // shows, so the count is what tells whether there is a signer.
  check(sk_X509_num(certs.get()) > 0, "reading the signer certificate");
  return certs;
}

KeyPtr read_key(const std::string& path) {
  const BioPtr file = open_file(path);
  KeyPtr key(PEM_read_bio_PrivateKey(file.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  check(key != nullptr, "reading the signer key");
  return key;
}

// Called between CMS_sign and CMS_final, while the structure is still partial and can take
// additions.
void add_crls(CMS_ContentInfo* cms, const std::vector<std::string>& crl_files) {
  for (const std::string& path : crl_files) {
    const BioPtr file = open_file(path);
    X509_CRL* crl = PEM_read_bio_X509_CRL(file.get(), nullptr, nullptr, nullptr);
    check(crl != nullptr, "reading a CRL");
    const int added = CMS_add1_crl(cms, crl);
    // CMS_add1_crl takes a reference of its own, so this one is released here, before the check
    // that may throw.
    X509_CRL_free(crl);
    check(added == 1, "adding a CRL");
  }
}

std::string der_of(CMS_ContentInfo* cms) {
  const BioPtr out(BIO_new(BIO_s_mem()), &BIO_free);
  check(out && i2d_CMS_bio(out.get(), cms) == 1, "encoding the signature");
  char* data = nullptr;
  // The pointer leads into the BIO's own buffer, so the bytes are copied out before the BIO is
  // freed on return.
  const long size = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string detached_signature(std::string_view payload, const PackageSigner& signer) {
  const CertsPtr certs = read_certificates(signer.certificate_file);
  const KeyPtr key = read_key(signer.private_key_file);
  X509* signer_cert = sk_X509_value(certs.get(), 0);
  // Borrows the certificates from certs, so its deleter frees only the list; freeing the elements
  // too would release them twice.
  CertsPtr extra(sk_X509_new_null(), [](STACK_OF(X509) * list) { sk_X509_free(list); });
  for (int i = 1; i < sk_X509_num(certs.get()); ++i) sk_X509_push(extra.get(), sk_X509_value(certs.get(), i));
  const BioPtr content(BIO_new_mem_buf(payload.data(), static_cast<int>(payload.size())), &BIO_free);
  // CMS_BINARY keeps line endings from being translated before hashing, CMS_DETACHED leaves the
  // payload out of the signature, and CMS_PARTIAL puts off signing until CMS_final, so that the
  // CRLs can go in first.
  const unsigned flags = CMS_BINARY | CMS_DETACHED | CMS_PARTIAL;
  const CmsPtr cms(CMS_sign(signer_cert, key.get(), extra.get(), nullptr, flags), &CMS_ContentInfo_free);
  check(cms != nullptr, "starting the signature");
  add_crls(cms.get(), signer.crl_files);
  check(CMS_final(cms.get(), content.get(), nullptr, flags) == 1, "signing");
  return der_of(cms.get());
}

}  // namespace

std::string package_with_signature(std::string_view payload, std::string_view signature) {
  std::string package(payload);
  package += signature;
  const auto length = static_cast<std::uint32_t>(signature.size());
  // Low byte first: a signature of 300 bytes is written as 2C 01 00 00. With a payload of 1000
  // bytes the package is then 1000 + 300 + 4 + 8 = 1312 bytes long.
  for (int i = 0; i < 4; ++i) package += static_cast<char>((length >> (8 * i)) & 0xff);
  package += kMagic;
  return package;
}

std::string signed_package(std::string_view payload, const PackageSigner& signer) {
  return package_with_signature(payload, detached_signature(payload, signer));
}

// Returns the 16 raw digest bytes, not hex text; bind_offer_reply puts them into its body as they
// are.
std::string md5_digest(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  check(EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) == 1, "MD5");
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace kilvo::dev
