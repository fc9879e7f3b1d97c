// Network loss, the reconnect back-off on the manual clock, and the ways a
// reconnection must end: sign-out, a refused restore, shutdown.

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

#include "session_fixture.h"
#include "tecore/transport/transport_hooks.h"

namespace TeCore::Svc::testing {
namespace {

using sm = session_manager;
using std::chrono::seconds;
using Util::Clock;

class ReconnectTest : public SessionTest {
 protected:
  // Raises CONNECTION_LOST as the push channel does and delivers it, which
  // starts a reconnect thread; returns once that thread waits on the clock.
  void lose_connection(std::size_t waiters = 1) {
    signals_.signal_session_changed(CONNECTION_LOST, 0);
    signals_.processSignals();
    ASSERT_TRUE(clock_.await_waiters(waiters));
  }
  // Whatever happens to the clock now, no restoring sign-in starts.
  void expect_no_restore() {
    for (int i = 0; i < 10; ++i) clock_.advance(seconds(600));
    session_.cancel_timer();
    session_.shutdown();  // waits for the reconnect thread to leave
    EXPECT_EQ(log_.count("login 13800138000"), 0u);
  }
  std::vector<int> offline_raised() {
    std::vector<int> actions;
    for (const Raised& r : std::exchange(raised_, {})) actions.push_back(r.action);
    return actions;
  }
};

TEST_F(ReconnectTest, BackOffDoublesTo512AndStaysThereUntilOnlineResetsIt) {
  sign_in();
  deliver();
  std::vector<Clock::duration> expected;
  std::vector<unsigned> delays;
  for (int attempt = 1; attempt <= 10; ++attempt) {
    lose_connection();
    delays.push_back(session_.get_delay());
    clock_.advance(clock_.requested().back());
    // The restore signs in again; here it fails on the network every time,
    // and the sign-in would raise CONNECTION_LOST again.
    ASSERT_TRUE(log_.await("login 13800138000", attempt));
  }
  const std::vector<unsigned> sequence = {2, 4, 8, 16, 32, 64, 128, 256, 512, 512};
  EXPECT_EQ(delays, sequence);
  for (unsigned s : sequence) expected.push_back(seconds(s));
  EXPECT_EQ(clock_.requested(), expected);
  EXPECT_TRUE(session_.is_restoring_login_session());
  EXPECT_EQ(session_.get_session_id(), "session-1");  // kept for the restore

  // The transport's notice of a connection that succeeded.
  notify_online();
  EXPECT_EQ(session_.get_delay(), 1u);
  notify_online();  // no change: nothing raised
  signals_.processSignals();
  std::vector<Raised> raised = std::exchange(raised_, {});
  ASSERT_FALSE(raised.empty());
  EXPECT_EQ(raised.back().action, NETWORK_CHANGED);
  EXPECT_EQ(payload<sm::NETWORK_STATE>(raised.back()), sm::NETWORK_ONLINE);
  EXPECT_EQ(std::count_if(raised.begin(), raised.end(),
                          [](const Raised& r) {
                            return r.action == NETWORK_CHANGED &&
                                   payload<sm::NETWORK_STATE>(r) == sm::NETWORK_ONLINE;
                          }),
            1);
  lose_connection();
  EXPECT_EQ(session_.get_delay(), 2u);
  clock_.advance(seconds(2));
  ASSERT_TRUE(log_.await("login 13800138000", 11));
}

TEST_F(ReconnectTest, GoingOfflineSignsOutLocallyAndAnnouncesEveryTime) {
  sign_in();
  deliver();
  lose_connection();
  session_.cancel_timer();
  ASSERT_TRUE(log_.await("login 13800138000", 1));
  signals_.processSignals();
  EXPECT_EQ(offline_raised(), (std::vector<int>{CONNECTION_LOST, NETWORK_CHANGED, LOGIN_STATE_CHANGED}));
  EXPECT_FALSE(session_.is_logged_in());
  EXPECT_TRUE(session_.is_restoring_login_session());

  lose_connection();  // already offline: announced again, no second sign-out
  session_.cancel_timer();
  ASSERT_TRUE(log_.await("login 13800138000", 2));
  signals_.processSignals();
  EXPECT_EQ(offline_raised(), (std::vector<int>{CONNECTION_LOST, NETWORK_CHANGED}));
  EXPECT_EQ(clock_.requested(), (std::vector<Clock::duration>{seconds(2), seconds(4)}));
}

TEST_F(ReconnectTest, CancelTimerRestoresAtOnceAndDoesNothingWithoutAWait) {
  session_.cancel_timer();
  sign_in();
  lose_connection();
  session_.cancel_timer();
  ASSERT_TRUE(log_.await("login 13800138000", 1));
  EXPECT_EQ(clock_.now(), Clock::time_point{});  // no time had to pass
}

TEST_F(ReconnectTest, ArmingAgainEndsTheEarlierWaitWithARestore) {
  sign_in();
  lose_connection();
  boost::thread dispatch([this] { session_.net_status_changed(sm::NETWORK_OFFLINE); });
  ASSERT_TRUE(log_.await("login 13800138000", 1));  // the first wait was cut short
  ASSERT_TRUE(clock_.await_waiters(1));
  clock_.advance(seconds(4));
  dispatch.join();
  EXPECT_EQ(log_.count("login 13800138000"), 2u);
}

TEST_F(ReconnectTest, SignOffDuringTheWaitEndsTheReconnection) {
  sign_in();
  lose_connection();
  session_.logoff();
  EXPECT_FALSE(session_.is_restoring_login_session());
  EXPECT_EQ(session_.get_session_id(), std::string(36, '0'));
  expect_no_restore();
}

TEST_F(ReconnectTest, SessionEndedDuringTheWaitEndsTheReconnection) {
  sign_in();
  lose_connection();
  session_.handle_logout(true);
  EXPECT_FALSE(session_.is_restoring_login_session());
  expect_no_restore();
}

TEST_F(ReconnectTest, RestoreDoesNothingWithoutASession) {
  lose_connection();  // never signed in: the session is 36 zeros
  session_.cancel_timer();
  session_.shutdown();
  EXPECT_EQ(log_.calls(), std::vector<std::string>{});
}

TEST_F(ReconnectTest, RefusedRestoreClearsTheRestoringFlag) {
  sign_in(u"old-account");
  lose_connection();
  session_.cancel_timer();
  ASSERT_TRUE(log_.await("login old-account", 1));
  EXPECT_TRUE(session_.is_restoring_login_session());
  // The restoring sign-in is refused for its credentials.
  signals_.signal_session_changed(LOGIN_FAILED, SignalManager::LOGIN_BAD_CREDENTIALS);
  signals_.processSignals();
  EXPECT_FALSE(session_.is_restoring_login_session());
}

TEST_F(ReconnectTest, OtherSignInFailuresKeepThePendingRestore) {
  sign_in();
  lose_connection();
  signals_.signal_session_changed(LOGIN_FAILED, SignalManager::LOGIN_NETWORK_ERROR);
  signals_.processSignals();
  EXPECT_TRUE(session_.is_restoring_login_session());
}

TEST_F(ReconnectTest, AThrowingRestoreEndsTheThreadWithAFailure) {
  session_hooks hooks = recording_hooks();
  hooks.start_login = [this](const Mdl::User&, unsigned) {
    log_.add("login");
    throw std::runtime_error("no thread for the sign-in");
  };
  session_.set_hooks(hooks);
  sign_in();
  deliver();
  lose_connection();
  session_.cancel_timer();
  ASSERT_TRUE(log_.await("login", 1));
  session_.shutdown();  // returns only once the reconnect thread has left
  const std::vector<int> actions = delivered_actions();
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(actions.back(), LOGIN_FAILED);
}

TEST_F(ReconnectTest, ShutdownEndsTheWaitWithoutSigningInAndStartsNothingNew) {
  sign_in();
  lose_connection();
  signals_.signal_lifecycle_changed(APP_EXITING, 0);  // the exit path
  EXPECT_TRUE(session_.is_shutting_down());
  EXPECT_EQ(clock_.waiting(), 0u);
  session_.cancel_timer();
  signals_.signal_session_changed(CONNECTION_LOST, 0);
  signals_.processSignals();
  session_.net_status_changed(sm::NETWORK_OFFLINE);  // returns at once
  session_.handle_login("session-9", user(u"other"));
  EXPECT_EQ(log_.count("login 13800138000"), 0u);
  EXPECT_EQ(log_.count("bind"), 1u);
  EXPECT_EQ(clock_.requested().size(), 1u);
  EXPECT_EQ(session_.get_session_id(), "session-1");
}

}  // namespace
}  // namespace TeCore::Svc::testing
