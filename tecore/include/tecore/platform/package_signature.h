#pragma once
// The code signature of an update package. A package is the program to run
// (the payload) followed by its signature block:
//
//   payload | signature (DER CMS SignedData, detached, over the payload)
//           | length of the signature (4 bytes, little-endian) | "KILVOSIG"
//
// The signature must verify against the publisher's certificate: a chain
// from the signer to it, every certificate valid now and not revoked (the
// signature carries a current CRL of every issuing CA), and a signer allowed
// to sign code. Anything else fails: no block, a block that does not parse,
// another publisher, an expired or revoked chain, a payload changed after
// signing.

#include <filesystem>
#include <string>
#include <string_view>

namespace TeCore::Platform {

// The last 12 bytes of a signed package.
inline constexpr std::string_view kSignatureMagic = "KILVOSIG";
inline constexpr std::size_t kSignatureTrailerSize = 4 + kSignatureMagic.size();
// Larger signature blocks are refused unread.
inline constexpr std::size_t kMaxSignatureSize = 1 << 20;

class package_verifier {
 public:
  // Trusts the certificates in `publisher_pem` (PEM text, one or more): a
  // signer chain that reaches any of them is the publisher's. Text that holds
  // no certificate trusts nothing.
  explicit package_verifier(std::string publisher_pem);

  // The publisher fixed when the library was built (KILVO_UPDATE_PUBLISHER_CERT);
  // trusts nothing when the build named none.
  static package_verifier built_in();

  // True only when `package` carries a signature block that verifies as above.
  // `reason`, when given, receives why it did not.
  bool verify(const std::filesystem::path& package, std::string* reason = nullptr) const;
  // The same check on the package's bytes.
  bool verify_bytes(std::string_view package, std::string* reason = nullptr) const;

 private:
  std::string publisher_pem_;
};

}  // namespace TeCore::Platform
