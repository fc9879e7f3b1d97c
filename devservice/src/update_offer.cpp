/*
 * Builds an update offer, serves its package over HTTP and announces it in the reply to a bind
 * command. offer_update makes the package for the chosen variant, takes its MD5 and registers a
 * route for the bytes; serve_update does the same for a ready package. The UpdateOffer they return
 * is what offer_update_on_bind needs, so the package route is in place before the client can be
 * pointed at it.
 */
#include <utility>

#include "devservice/update_package.h"

namespace kilvo::dev {
namespace {

constexpr std::uint16_t kBindCmd = 1;
constexpr std::uint16_t kBindReplyCmd = 4102;
constexpr std::uint8_t kUpgradeOffered = 11;

// Writes the low bytes first: 4102 is 0x1006, so two bytes of it go out as 06 10.
void put_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A string8: a one-byte byte count, then UTF-16LE units (the texts here are ASCII).
void put_string8(std::string& out, std::string_view text) {
  // The count is in bytes, not characters: "/a" gives 4, then 2F 00 61 00. One byte of count
  // covers texts of up to 127 characters.
  put_le(out, text.size() * 2, 1);
  for (char c : text) put_le(out, static_cast<unsigned char>(c), 2);
}

// Only these two variants change how the bytes are delivered; the others differ in the package or
// in the announced digest.
Reply package_reply(std::string package, UpdateVariant variant) {
  Reply reply = Reply::octets(std::move(package));
  if (variant == UpdateVariant::stalled) reply.delivery = Delivery::stall_mid_body;
  if (variant == UpdateVariant::trickle) reply.delivery = Delivery::trickle;
  return reply;
}

// The route owns its copy of the reply and returns a fresh copy per request, so repeated downloads
// get the same bytes.
void serve_from_model(Service& service, std::string path, Reply reply) {
  service.set_model_path_route(
      std::move(path), [reply = std::move(reply)](const RecordedRequest&, model::Model&) { return reply; });
}

std::string package_of(UpdateVariant variant, std::string_view payload, const UpdateSigners& signers) {
  switch (variant) {
    case UpdateVariant::unsigned_package:
      return std::string(payload);
    case UpdateVariant::other_publisher:
      return signed_package(payload, signers.other_publisher);
    case UpdateVariant::good:
    case UpdateVariant::wrong_digest:
    // Signed like the good package: what sets these three apart is applied later, in package_reply
    // or offer_update.
    case UpdateVariant::stalled:
    case UpdateVariant::trickle:
      return signed_package(payload, signers.publisher);
  }
  return {};
}

}  // namespace

std::string UpdateOffer::url() const { return "http://" + host + ":" + std::to_string(port) + path; }

Reply bind_offer_reply(const UpdateOffer& offer, std::uint32_t trans_id) {
  std::string body;
  put_le(body, kUpgradeOffered, 1);
  put_string8(body, offer.host);
  put_le(body, offer.port, 2);
  put_string8(body, offer.path);
  body += offer.md5;
  std::string frame;
  put_le(frame, kBindReplyCmd, 2);
  // Ten bytes come before the body: command, transaction number and body length, the same layout
  // that zrp_reply_frame writes.
  put_le(frame, trans_id, 4);
  put_le(frame, body.size(), 4);
  return Reply::octets(frame + body);
}

UpdateOffer serve_update(Service& service, std::string path, std::string package) {
  // The digest and the copy of the path are taken first, because the next line moves both strings
  // away.
  UpdateOffer offer{service.address(), service.zrp_port(), path, md5_digest(package)};
  serve_from_model(service, std::move(path), Reply::octets(std::move(package)));
  return offer;
}

void offer_update_on_bind(Service& service, const UpdateOffer& offer) {
  // Encoded once, here: a later change to the caller's offer does not reach the registered reply.
  const Reply reply = bind_offer_reply(offer);
  service.set_model_command_route(kBindCmd, [reply](const RecordedRequest&, model::Model&) { return reply; });
}

UpdateOffer offer_update(Service& service, UpdateVariant variant, std::string_view payload,
                         const UpdateSigners& signers, std::string path) {
  std::string package = package_of(variant, payload, signers);
  UpdateOffer offer{service.address(), service.zrp_port(), path, md5_digest(package)};
  // One extra byte gives a well-formed digest that does not match, while the served package and
  // its signature stay intact.
  if (variant == UpdateVariant::wrong_digest) offer.md5 = md5_digest(package + "x");
  serve_from_model(service, std::move(path), package_reply(std::move(package), variant));
  return offer;
}

}  // namespace kilvo::dev
