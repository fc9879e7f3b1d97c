// A reconnect sign-in still on the wire when the user signs out or the
// program shuts down: the service holds its reply back until the test opens the gate,
// so the order of events is fixed, not left to timing.

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>
#include <sstream>

#include "tecore/services/login_hooks.h"
#include "tecore/util/clock.h"
#include "tecore/zrp/commands.h"
#include "tecore/zrp/pack.h"
#include "tls_service.h"

namespace TeCore::Svc {
namespace {

using namespace std::chrono_literals;
using kilvo::dev::Listener;
using kilvo::dev::Reply;
using sm = session_manager;

Reply login_reply(int code) {
  std::ostringstream body;
  pack::pack_uint8(body, static_cast<std::uint8_t>(code));
  pack::pack_string16(body, u"session-2");
  std::ostringstream frame;
  pack::pack_uint16(frame, Zrp::Cmd::LOGIN_RESPONSE);
  pack::pack_uint32(frame, 0);
  pack::pack_uint32(frame, static_cast<std::uint32_t>(body.str().size()));
  frame << body.str();
  return Reply::octets(frame.str());
}

// The session manager wired to LoginService as in the program, on a manual
// clock, against the simulator over TLS.
struct SignOutRig {
  SignOutRig() {
    service_ = start_tls_service(pki_);
    Util::set_core_clock(&clock_);
    session_hooks hooks;
    hooks.send_bind = [](unsigned) { return std::optional<Zrp::ZRPBindResponse>(Zrp::ZRPBindResponse()); };
    hooks.start_push = [this] { ++push_starts_; };
    sessions_.set_hooks(with_login_hooks(hooks, sessions_, signals_, threads_));
    signals_.session_changed.connect([this](int action, boost::any value) {
      const auto* state = boost::any_cast<sm::LOGIN_STATE>(&value);
      if (action == LOGIN_STATE_CHANGED && state && *state == sm::LOGGED_IN) ++signed_in_announced_;
      if (action == CONNECTION_LOST || action == LOGIN_FAILED) ++failures_announced_;
    });
  }
  ~SignOutRig() {
    gate_->open();
    sessions_.shutdown();
    join_sign_ins();
    Util::set_core_clock(nullptr);
  }

  // Signed in, then the network is lost and the reconnect signs in again;
  // returns once that sign-in's request waits at the gate for `reply`.
  void restore_on_the_wire(Reply reply) {
    sessions_.set_mobile_active(true);
    sessions_.handle_login("session-1", user());
    ASSERT_EQ(push_starts_, 1);
    reply.gate = gate_;
    service_->push_command_reply(Zrp::Cmd::LOGIN, reply);
    boost::thread offline([this] { sessions_.net_status_changed(sm::NETWORK_OFFLINE); });
    ASSERT_TRUE(clock_.await_waiters(1));
    sessions_.cancel_timer();
    offline.join();
    ASSERT_TRUE(gate_->wait_for_arrivals(1, 60s));
    ASSERT_TRUE(sessions_.is_restoring_login_session());
    signals_.processSignals();
    signed_in_announced_ = failures_announced_ = 0;
  }

  // Joins every sign-in thread, letting the manual clock run out the retry
  // waits of a sign-in that keeps trying.
  void join_sign_ins() {
    boost::thread joiner([this] { threads_->join_all(); });
    for (int i = 0; i < 10000 && !joiner.try_join_for(boost::chrono::milliseconds(1)); ++i) {
      if (clock_.waiting() > 0) clock_.advance(1s);
    }
    ASSERT_FALSE(joiner.joinable()) << "a sign-in thread did not end";
  }

  static Mdl::User user() {
    Mdl::User u;
    u.account = u"13800138000";
    u.password = u"pw";
    return u;
  }

  kilvo::dev::testing::TestPki pki_;
  std::unique_ptr<kilvo::dev::Service> service_;
  Util::ManualClock clock_;
  SignalManager signals_;
  session_manager sessions_{signals_, &clock_};
  std::shared_ptr<login_threads> threads_ = std::make_shared<login_threads>();
  std::shared_ptr<kilvo::dev::ReplyGate> gate_ = std::make_shared<kilvo::dev::ReplyGate>();
  int push_starts_ = 0;
  int signed_in_announced_ = 0;
  int failures_announced_ = 0;
};

TEST(SignOutRaceTest, SignOutWinsOverTheRestoreOnTheWire) {
  const struct {
    const char* what;
    bool shut_down;              // instead of signing out
    std::optional<Reply> reply;  // released as this; none: the connection breaks
  } cases[] = {
      {"sign-out, accepted", false, login_reply(0)},
      {"sign-out, refused", false, login_reply(2)},
      {"sign-out, network failure", false, std::nullopt},
      {"shutdown, accepted", true, login_reply(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SignOutRig rig;
    rig.restore_on_the_wire(c.reply.value_or(login_reply(0)));
    if (::testing::Test::HasFatalFailure()) return;
    if (c.shut_down) {
      rig.sessions_.shutdown();
    } else {
      rig.sessions_.logoff();
    }
    if (c.reply) {
      rig.gate_->open();
    } else {
      rig.service_->stop();  // the held connection breaks, later ones are refused
    }
    rig.join_sign_ins();
    rig.signals_.processSignals();
    EXPECT_FALSE(rig.sessions_.is_logged_in());
    EXPECT_NE(rig.sessions_.get_session_id(), "session-2");
    EXPECT_EQ(rig.push_starts_, 1);
    EXPECT_EQ(rig.signed_in_announced_, 0);
    EXPECT_EQ(rig.failures_announced_, 0) << "a failure after the sign-out starts another reconnection";
  }
}

TEST(SignOutRaceTest, ShutdownCancelsTheSignInBetweenItsAttempts) {
  SignOutRig rig;
  rig.service_->set_refusing(Listener::tls, true);
  rig.sessions_.set_mobile_active(true);
  rig.sessions_.handle_login("session-1", SignOutRig::user());
  boost::thread offline([&] { rig.sessions_.net_status_changed(sm::NETWORK_OFFLINE); });
  ASSERT_TRUE(rig.clock_.await_waiters(1));
  rig.sessions_.cancel_timer();
  offline.join();
  ASSERT_TRUE(rig.clock_.await_waiters(1));  // the sign-in waits after its first refused attempt

  rig.sessions_.shutdown();
  boost::thread joiner([&] { rig.threads_->join_all(); });
  const bool ended = joiner.try_join_for(boost::chrono::seconds(10));
  EXPECT_TRUE(ended) << "shutdown left the sign-in waiting out its retries";
  if (!ended) rig.join_sign_ins();
  if (!ended) joiner.join();
  rig.signals_.processSignals();
  EXPECT_EQ(rig.failures_announced_, 0);
}

}  // namespace
}  // namespace TeCore::Svc
