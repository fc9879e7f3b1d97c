// The session manager with its bind over the real transport: the online
// notice of a successful connection, and shutdown or sign-out while the bind
// is on the wire (the simulator holds the reply back until the test opens its gate).

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>
#include <memory>

#include "bind_fixture.h"

namespace TeCore::Svc::testing {
namespace {

using std::chrono::seconds;
using Util::Clock;

class SessionTransportRaceTest : public BindTest {
 protected:
  SessionTransportRaceTest() {
    service_.set_command_reply(Zrp::Cmd::BIND, kilvo::dev::Reply::octets(reply_frame(4102, 1, bind_body(0))));
  }
};

TEST_F(SessionTransportRaceTest, ASuccessfulConnectionResetsTheBackOff) {
  session_hooks hooks = recording_hooks();
  hooks.send_bind = send_bind_over_transport;
  // The restore signs in again at once, on the reconnect thread; its bind is
  // the first connection that succeeds after the loss.
  hooks.start_login = [this](const Mdl::User& user, unsigned generation) {
    session_.handle_restore_login("session-2", user, generation);
  };
  session_.set_hooks(hooks);
  sign_in();
  for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
    signals_.signal_session_changed(CONNECTION_LOST, 0);
    signals_.processSignals();
    ASSERT_TRUE(clock_.await_waiters(1));
    clock_.advance(clock_.requested().back());
    ASSERT_TRUE(log_.await("push start", attempt + 1));
  }
  EXPECT_EQ(clock_.requested(), (std::vector<Clock::duration>{seconds(2), seconds(2), seconds(2)}));
  EXPECT_TRUE(session_.is_online());
}

TEST_F(SessionTransportRaceTest, ShutdownOrSignOutDuringTheBindStartsNothing) {
  for (const bool shut_down : {false, true}) {
    SCOPED_TRACE(shut_down ? "shutdown" : "sign-out");
    log_.clear();
    service_.clear_requests();
    auto gate = std::make_shared<kilvo::dev::ReplyGate>();
    kilvo::dev::Reply held = kilvo::dev::Reply::octets(reply_frame(4102, 1, bind_body(0)));
    held.gate = gate;
    service_.push_command_reply(Zrp::Cmd::BIND, held);
    boost::thread signing_in([this] { sign_in(); });
    ASSERT_TRUE(gate->wait_for_arrivals(1, std::chrono::seconds(60)));
    if (shut_down) {
      session_.shutdown();
    } else {
      session_.logoff();
    }
    gate->open();
    signing_in.join();
    EXPECT_EQ(log_.count("contacts"), 0u);
    EXPECT_EQ(log_.count("mobile state"), 0u);
    EXPECT_EQ(log_.count("push start"), 0u);
  }
}

}  // namespace
}  // namespace TeCore::Svc::testing
