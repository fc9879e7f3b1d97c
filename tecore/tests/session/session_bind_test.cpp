// The bind request over the real transport, answered by the service simulator.

#include <gtest/gtest.h>

#include <sstream>

#include "bind_fixture.h"

namespace TeCore::Svc::testing {
namespace {

TEST_F(BindTest, BindFrameCarriesTheSessionAndAFreshTransactionNumber) {
  service_.set_command_reply(Zrp::Cmd::BIND, kilvo::dev::Reply::octets(reply_frame(4102, 1, bind_body(0))));
  // Uses up number 1, so the bind must carry 2, which the frame shows as the bytes 02 00 00 00,
  // lowest first. The reply still says 1 and the bind is accepted all the same.
  session_.next_transaction_id();
  sign_in();
  ASSERT_EQ(service_.request_count(), 1u);
  const kilvo::dev::RecordedRequest request = service_.requests()[0];
  EXPECT_EQ(request.path, "/zrp/msg/");
  EXPECT_EQ(request.command, std::optional<std::uint16_t>(1));
  // Cmd (2 bytes), then the session identifier as single bytes, then the number.
  ASSERT_GE(request.body.size(), 2u + 9u + 4u);
  EXPECT_EQ(request.body.substr(2, 9), "session-1");
  // The length is given because the literal contains zero bytes.
  EXPECT_EQ(request.body.substr(11, 4), std::string("\x02\x00\x00\x00", 4));
  EXPECT_TRUE(session_.is_logged_in());
  EXPECT_EQ(log_.count("push start"), 1u);
}

TEST_F(BindTest, OutcomeFollowsTheReply) {
  struct Case {
    const char* what;
    kilvo::dev::Reply reply;
    bool bound;
  };
  // A non-zero code such as 7 still binds; what fails is a wrong command number or a reply that
  // cannot be read whole. The three-byte reply holds command 4102 (0x1006, low byte first) and
  // breaks off inside the transaction number.
  const Case cases[] = {
      {"code 0", kilvo::dev::Reply::octets(reply_frame(4102, 1, bind_body(0))), true},
      {"code 7", kilvo::dev::Reply::octets(reply_frame(4102, 1, bind_body(7))), true},
      {"another kind of reply", kilvo::dev::Reply::octets(reply_frame(4096, 1, bind_body(0))), false},
      {"an unreadable reply", kilvo::dev::Reply::octets(std::string("\x06\x10\x01", 3)), false},
      {"an empty reply", kilvo::dev::Reply::octets(""), false},
      {"a cut reply",
       [] {
         // Same bytes as the code 0 case, so the cut delivery alone makes the difference.
         auto reply = kilvo::dev::Reply::octets(reply_frame(4102, 1, bind_body(0)));
         reply.delivery = kilvo::dev::Delivery::close_mid_reply;
         return reply;
       }(),
       false},
  };
  for (const Case& c : cases) {
    service_.push_command_reply(Zrp::Cmd::BIND, c.reply);
    log_.clear();
    sign_in();
    // Delivered in each case, bound or not, so that signals left in the queue do not count towards
    // the next one.
    const std::vector<int> actions = delivered_actions();
    EXPECT_EQ(session_.is_logged_in(), c.bound) << c.what;
    EXPECT_EQ(log_.count("push start"), c.bound ? 1u : 0u) << c.what;
    if (!c.bound) {
      EXPECT_EQ(actions, (std::vector<int>{LOGIN_STATE_CHANGED, LOGIN_FAILED})) << c.what;
      // A failed bind also discards the session identifier given at sign-in, leaving 36 zero
      // characters.
      EXPECT_EQ(session_.get_session_id(), std::string(36, '0')) << c.what;
    }
  }
}

TEST_F(BindTest, RefusedConnectionIsABindFailure) {
  // Only the zrp listener refuses; the outcome matches that of an unreadable reply.
  service_.set_refusing(kilvo::dev::Listener::zrp, true);
  sign_in();
  EXPECT_EQ(delivered_actions(), (std::vector<int>{LOGIN_STATE_CHANGED, LOGIN_FAILED}));
  EXPECT_FALSE(session_.is_logged_in());
}

TEST_F(BindTest, Code11RaisesTheOfferIntact) {
  // After the code come the host, port and path, then the 16 digest bytes with no length in front.
  std::ostringstream body;
  pack::pack_uint8(body, 11);
  pack::pack_string8(body, u"127.0.0.1");
  pack::pack_uint16(body, 8080);
  pack::pack_string8(body, u"/update/Tevaro_Kilvo_Update.exe");
  // The digest starts with a zero byte, so without the explicit length the string would be empty.
  const std::string md5("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16);
  body << md5;
  service_.set_command_reply(Zrp::Cmd::BIND, kilvo::dev::Reply::octets(reply_frame(4102, 1, body.str())));
  sign_in();
  const std::vector<Raised> raised = deliver();
  ASSERT_EQ(raised.size(), 1u);
  ASSERT_EQ(raised[0].action, UPGRADE_AVAILABLE);
  const auto offer = payload<Zrp::ZRPUpradeInfo>(raised[0]);
  EXPECT_EQ(offer.host, "127.0.0.1");
  EXPECT_EQ(offer.port, 8080u);
  EXPECT_EQ(offer.path, "/update/Tevaro_Kilvo_Update.exe");
  EXPECT_EQ(offer.md5, md5);
  EXPECT_TRUE(session_.is_logged_in());
  // With code 11 the user counts as logged in, yet push is not started, unlike after code 0.
  EXPECT_EQ(log_.count("push start"), 0u);
}

}  // namespace
}  // namespace TeCore::Svc::testing
