/*
 * Offers an update package through the service, downloads it over a raw socket and compares the
 * bytes with the offer. The fixture gives each test a new publisher, service and payload. An offer
 * has to be made, or a reply scripted, before the download, because that is what puts the package
 * behind the path.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "devservice/service.h"
#include "devservice/testing/test_publisher.h"
#include "devservice/update_package.h"
#include "raw_http.h"

namespace kilvo::dev {
namespace {

using test::raw_exchange;
using test::split_reply;

const std::string kGet = "GET /update/package HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

class UpdateServing : public ::testing::Test {
 protected:
  UpdateOffer offer(UpdateVariant variant) {
    // Making another offer on the same service replaces what the path serves, which the variants
    // test relies on.
    return offer_update(service_, variant, payload_, publisher_.update_signers());
  }

  testing::TestPublisher publisher_;
  Service service_;
  std::string payload_ = std::string(1000, 'p');
};

TEST_F(UpdateServing, GoodPackageIsThePayloadWithItsSignatureBlockAndItsDigest) {
  const UpdateOffer good = offer(UpdateVariant::good);
  EXPECT_EQ(good.url(), "http://127.0.0.1:" + std::to_string(service_.zrp_port()) + "/update/package");
  const std::string body = split_reply(raw_exchange(service_.zrp_port(), kGet).bytes).body;
  EXPECT_EQ(md5_digest(body), good.md5);
  EXPECT_EQ(body.substr(0, payload_.size()), payload_);
  // The signature block follows the payload and ends with this eight-byte marker.
  EXPECT_EQ(body.substr(body.size() - 8), "KILVOSIG");
}

TEST_F(UpdateServing, VariantsDifferAsNamed) {
  const UpdateOffer wrong = offer(UpdateVariant::wrong_digest);
  EXPECT_NE(md5_digest(split_reply(raw_exchange(service_.zrp_port(), kGet).bytes).body), wrong.md5);
  offer(UpdateVariant::unsigned_package);
  EXPECT_EQ(split_reply(raw_exchange(service_.zrp_port(), kGet).bytes).body, payload_);
}

TEST_F(UpdateServing, StalledTransferSendsHalfAndKeepsTheConnectionOpen) {
  offer(UpdateVariant::stalled);
  const test::RawResult result = raw_exchange(service_.zrp_port(), kGet, std::chrono::milliseconds(300));
  EXPECT_TRUE(result.timed_out);
  EXPECT_FALSE(result.peer_closed);
  const std::string body = split_reply(result.bytes).body;
  // At least 500 bytes must arrive, half of the 1000-byte payload.
  EXPECT_GT(body.size(), payload_.size() / 2 - 1);
  EXPECT_EQ(body.substr(0, 100), payload_.substr(0, 100));
}

TEST_F(UpdateServing, TrickleSendsTheWholePackageSlowly) {
  Reply trickle = Reply::octets(std::string(640, 't'));
  trickle.delivery = Delivery::trickle;
  trickle.trickle_bytes = 64;
  trickle.trickle_interval = std::chrono::milliseconds(20);
  service_.set_path_reply("/update/package", trickle);
  const auto start = std::chrono::steady_clock::now();
  const test::RawResult result = raw_exchange(service_.zrp_port(), kGet);
  // 640 bytes in pieces of 64 make 10 pieces with 9 pauses between them, and 9 times 20 ms is 180
  // ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(180));
  EXPECT_TRUE(result.peer_closed);
  EXPECT_EQ(split_reply(result.bytes).body, std::string(640, 't'));
}

TEST_F(UpdateServing, BindReplyCarriesCode11WithTheOffer) {
  const UpdateOffer good = offer(UpdateVariant::good);
  // 4102 is 0x1006, sent as 06 10. Command, transaction and length take 2 + 4 + 4 = 10 bytes, so
  // the code sits at index 10.
  const std::string frame = bind_offer_reply(good, 9).body;
  // Cmd 4102, transaction 9, body length, code 11, string8 "127.0.0.1" as UTF-16LE.
  EXPECT_EQ(frame.substr(0, 6), std::string("\x06\x10\x09\x00\x00\x00", 6));
  // Compares the lowest length byte only, which is enough while the body stays under 256 bytes.
  EXPECT_EQ(static_cast<std::size_t>(static_cast<unsigned char>(frame[6])), frame.size() - 10);
  EXPECT_EQ(frame[10], 11);
  // The string's length counts bytes: nine characters of two bytes each.
  EXPECT_EQ(frame[11], 18);
  // The zero bytes are written with three octal digits so that the following 2 is not read as part
  // of the escape.
  EXPECT_EQ(frame.substr(12, 4), std::string("1\0002\000", 4));
  // The digest closes the frame as 16 raw bytes, not as hex text.
  EXPECT_EQ(frame.substr(frame.size() - 16), good.md5);
}

}  // namespace
}  // namespace kilvo::dev
