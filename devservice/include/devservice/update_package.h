#pragma once

// Update packages as the service offers them: the package bytes (a payload
// followed by its signature block, see the client's
// tecore/platform/package_signature.h), the offer that names them in a bind
// reply, and the ways the simulator serves them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devservice/reply.h"
#include "devservice/service.h"

namespace kilvo::dev {

// Who signs a package: PEM files.
struct PackageSigner {
  std::string certificate_file;        // the signer's certificate, then any intermediates
  std::string private_key_file;        // the signer's key
  std::vector<std::string> crl_files;  // CRLs carried in the signature (the client requires current ones)
};

// `payload` followed by a detached CMS signature over it and the trailer.
// Throws std::runtime_error when OpenSSL cannot sign.
std::string signed_package(std::string_view payload, const PackageSigner& signer);
// `payload` followed by `signature` as the signature block, whatever it holds.
std::string package_with_signature(std::string_view payload, std::string_view signature);
// The 16 raw bytes of the MD5 digest of `bytes`.
std::string md5_digest(std::string_view bytes);

// What a bind reply with code 11 offers.
struct UpdateOffer {
  std::string host;
  std::uint16_t port = 0;
  std::string path;
  std::string md5;  // 16 raw bytes

  // "http://" + host + ":" + port + path, as the client builds it.
  std::string url() const;
};

// The bind reply (Cmd 4102): code 11 with host, port, path and digest.
Reply bind_offer_reply(const UpdateOffer& offer, std::uint32_t trans_id = 0);

// The packages the simulator can offer.
enum class UpdateVariant {
  good,              // signed by the publisher, served whole, offered with its digest
  wrong_digest,      // as good, but offered with another digest
  unsigned_package,  // no signature block
  other_publisher,   // signed by another publisher
  stalled,           // as good, but the transfer stops halfway and the connection stays open
  trickle,           // as good, but sent 64 bytes every 50 ms
};

struct UpdateSigners {
  PackageSigner publisher;
  PackageSigner other_publisher;
};

// Serves `variant` of `payload` at `path` (on every listener) from the
// service's model routes, so that a scripted reply for the path still wins,
// and returns the offer that leads to it.
UpdateOffer offer_update(Service& service, UpdateVariant variant, std::string_view payload,
                         const UpdateSigners& signers, std::string path = "/update/package");

// Serves `package` whole at `path` in the same way; the offer carries the
// package's digest.
UpdateOffer serve_update(Service& service, std::string path, std::string package);

// Answers every bind request (Cmd 1) with `offer` (bind_offer_reply), from
// the model routes.
void offer_update_on_bind(Service& service, const UpdateOffer& offer);

}  // namespace kilvo::dev
