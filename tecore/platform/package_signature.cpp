#include "tecore/platform/package_signature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/mapped_file.h"

// The PEM text of KILVO_UPDATE_PUBLISHER_CERT, generated at build time.
extern const char kUpdatePublisherPem[];

namespace TeCore::Platform {
namespace {

using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)>;
using StorePtr = std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)>;
using SignersPtr = std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)>;

struct signed_parts {
  std::string_view payload;
  std::string_view signature;
};

// Splits a package at its signature block; nullopt when it has none that fits.
std::optional<signed_parts> split_package(std::string_view package, std::string* reason) {
  if (package.size() < kSignatureTrailerSize || !package.ends_with(kSignatureMagic)) {
    *reason = "no signature block";
    return std::nullopt;
  }
  const std::size_t trailer_at = package.size() - kSignatureTrailerSize;
  std::uint32_t length = 0;
  for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(package[trailer_at + i]);
  if (length == 0 || length > kMaxSignatureSize || length > trailer_at) {
    *reason = "signature length out of range";
    return std::nullopt;
  }
  const std::size_t signature_at = trailer_at - length;
  if (signature_at > static_cast<std::size_t>(INT_MAX)) {
    *reason = "payload too large";
    return std::nullopt;
  }
  return signed_parts{package.substr(0, signature_at), package.substr(signature_at, length)};
}

BioPtr memory_bio(std::string_view bytes) {
  return BioPtr(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())), &BIO_free);
}

// The last error of this thread's queue, with its detail (the certificate
// check's reason, for a chain that does not verify).
std::string openssl_error(const char* what) {
  std::string message = what;
  const char* data = nullptr;
  int flags = 0;
  while (const unsigned long code = ERR_get_error_all(nullptr, nullptr, nullptr, &data, &flags)) {
    char text[256] = {};
    ERR_error_string_n(code, text, sizeof text);
    message = std::string(what) + ": " + text;
    if (data && *data && (flags & ERR_TXT_STRING)) message += std::string(" (") + data + ")";
  }
  return message;
}

// The publisher's certificates as trust anchors. Revocation is checked for
// the whole chain, so a signature without current CRLs fails; a trusted
// certificate that is not a root still anchors the chain (partial chain).
StorePtr publisher_store(const std::string& pem) {
  StorePtr store(X509_STORE_new(), &X509_STORE_free);
  const BioPtr in = memory_bio(pem);
  if (!store || !in) return StorePtr(nullptr, &X509_STORE_free);
  int anchors = 0;
  while (X509* cert = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) {
    anchors += X509_STORE_add_cert(store.get(), cert) == 1 ? 1 : 0;
    X509_free(cert);
  }
  ERR_clear_error();  // the loop ends on an "no start line" error
  if (anchors == 0) return StorePtr(nullptr, &X509_STORE_free);
  X509_STORE_set_flags(store.get(), X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL |
                                        X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_X509_STRICT);
  // CMS verification would check for e-mail protection; code signing is
  // checked on the signers below instead.
  X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
  return store;
}

bool signers_may_sign_code(CMS_ContentInfo* cms) {
  const SignersPtr signers(CMS_get0_signers(cms), [](STACK_OF(X509) * list) { sk_X509_free(list); });
  if (!signers || sk_X509_num(signers.get()) == 0) return false;
  for (int i = 0; i < sk_X509_num(signers.get()); ++i) {
    X509* signer = sk_X509_value(signers.get(), i);
    const bool has_usage = (X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) != 0;
    if (!has_usage || (X509_get_extended_key_usage(signer) & XKU_CODE_SIGN) == 0) return false;
  }
  return true;
}

bool verify_parts(const signed_parts& parts, const std::string& publisher_pem, std::string* reason) {
  const StorePtr store = publisher_store(publisher_pem);
  if (!store) {
    *reason = "no publisher certificate";
    return false;
  }
  const BioPtr signature_in = memory_bio(parts.signature);
  const CmsPtr cms(signature_in ? d2i_CMS_bio(signature_in.get(), nullptr) : nullptr, &CMS_ContentInfo_free);
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed || CMS_is_detached(cms.get()) != 1) {
    *reason = openssl_error("signature block is not a detached CMS signature");
    return false;
  }
  const BioPtr payload = memory_bio(parts.payload);
  if (!payload || CMS_verify(cms.get(), nullptr, store.get(), payload.get(), nullptr, CMS_BINARY) != 1) {
    *reason = openssl_error("signature does not verify");
    return false;
  }
  if (!signers_may_sign_code(cms.get())) {
    *reason = "signer may not sign code";
    return false;
  }
  return true;
}

}  // namespace

package_verifier::package_verifier(std::string publisher_pem) : publisher_pem_(std::move(publisher_pem)) {}

package_verifier package_verifier::built_in() { return package_verifier(kUpdatePublisherPem); }

bool package_verifier::verify(const std::filesystem::path& package, std::string* reason) const {
  std::string ignored;
  std::string& why = reason ? *reason : ignored;
  const mapped_file file(package);
  if (!file.is_open()) {
    why = "package cannot be read";
    return false;
  }
  return verify_bytes(file.bytes(), &why);
}

bool package_verifier::verify_bytes(std::string_view package, std::string* reason) const {
  std::string ignored;
  std::string& why = reason ? *reason : ignored;
  const std::optional<signed_parts> parts = split_package(package, &why);
  const bool ok = parts && verify_parts(*parts, publisher_pem_, &why);
  ERR_clear_error();  // leave nothing in this thread's queue for the next caller
  return ok;
}

}  // namespace TeCore::Platform
