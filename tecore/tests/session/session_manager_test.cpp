/*
 * Drives a session manager through sign-in, bind, sign-out and phone changes, with recording hooks
 * standing in for the services it calls. The hooks append their names to a shared log, so a test
 * can check which services ran and in what order. Changes the session raises wait in the signal
 * manager's queue until deliver() or processSignals() runs, while the getters show new state at
 * once. A test therefore sets the bind reply, signs in, delivers, and only then compares the
 * raised actions and payloads.
 */
#include "tecore/session/session_manager.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>
#include <set>

#include "session_fixture.h"

namespace TeCore::Svc::testing {
namespace {

using sm = session_manager;

TEST_F(SessionTest, StartsSignedOutAndServesTheFrameWriter) {
  EXPECT_EQ(session_.get_session_id(), std::string(36, '0'));
  EXPECT_EQ(session_.login_state(), sm::LOGGED_OUT);
  EXPECT_EQ(session_.bind_state(), sm::BIND_OFFLINE);
  EXPECT_EQ(session_.mobile_bind_state(), sm::BIND_OFFLINE);
  EXPECT_TRUE(session_.is_online());
  // A connection loss doubles the delay before it waits, so a start value of 1 gives a first wait
  // of 2 seconds.
  EXPECT_EQ(session_.get_delay(), 1u);
  // Comparing addresses proves the source is this very object, so what the setters below store
  // must show through it at once.
  EXPECT_EQ(&Zrp::session_source(), &session_);
  EXPECT_EQ(Zrp::session_source().next_transaction_id(), 1u);
  session_.set_ack_trans_id(77);
  EXPECT_EQ(Zrp::session_source().get_ack_trans_id(), 77u);
  session_.set_session_id("abc");
  EXPECT_EQ(Zrp::session_source().get_session_id(), "abc");
}

TEST_F(SessionTest, TransactionNumbersAreUniqueAcrossThreads) {
  constexpr int kThreads = 8;
  constexpr int kEach = 5000;
  // The outer vector has its full size before any thread starts and each thread appends only to
  // its own list, so the lists need no lock and the counter is the only thing contested.
  std::vector<std::vector<unsigned>> taken(kThreads);
  std::vector<boost::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) taken[t].push_back(session_.next_transaction_id());
    });
  }
  for (auto& thread : threads) thread.join();
  // The set drops duplicates, so a size of 8 * 5000 = 40000 means no number was handed out twice.
  // With a lowest value of 1 and a highest of 40000, there can be no gaps either.
  std::set<unsigned> all;
  for (const auto& list : taken) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(*all.begin(), 1u);
  EXPECT_EQ(*all.rbegin(), static_cast<unsigned>(kThreads * kEach));
}

TEST_F(SessionTest, AcceptedBindStartsContactsPhoneStateAndPush) {
  struct Case {
    int code;
    bool mobile_active;
    std::vector<std::string> calls;
    std::vector<int> raised;
  };
  // mobile_active decides two things: whether the phone state is queried, and whether
  // LOGIN_STATE_CHANGED is raised. Without it the sign-in is silent, yet the session still counts
  // as logged in.
  const Case cases[] = {
      {0, true, {"bind", "contacts", "mobile state", "push start"}, {LOGIN_STATE_CHANGED}},
      {0, false, {"bind", "contacts", "push start"}, {}},
      {3,
       true,
       {"bind", "contacts", "mobile state", "push start"},
       {LOGIN_STATE_CHANGED}},  // only 11 is special
  };
  for (const Case& c : cases) {
    // Each case gets a new manager and session, so no login state or queued change carries over.
    // The manager is declared first and is therefore destroyed after the session built on it.
    SignalManager signals;
    session_manager session(signals, &clock_);
    log_.clear();
    session.set_hooks(recording_hooks());
    bind_reply_ = bind_code(c.code);
    session.set_mobile_active(c.mobile_active);
    std::vector<int> raised;
    signals.session_changed.connect([&](int action, boost::any value) {
      raised.push_back(action);
      if (action == LOGIN_STATE_CHANGED) {
        // any_cast needs the exact stored type: a plain int with the same value would throw here.
        EXPECT_EQ(boost::any_cast<sm::LOGIN_STATE>(value), sm::LOGGED_IN);
      }
    });
    session.handle_login("S-1", user(u"13800138000"));
    // The slot above runs inside this call; before it, raised is still empty.
    signals.processSignals();
    EXPECT_EQ(log_.calls(), c.calls) << c.code;
    EXPECT_EQ(raised, c.raised) << c.code;
    EXPECT_TRUE(session.is_logged_in());
    EXPECT_EQ(session.get_session_id(), "S-1");
    EXPECT_EQ(session.get_current_user().account, u"13800138000");
  }
}

// A sign-out that lands while the session's services start (during the
// phone-state exchange, or while the channel starts and still reads offline)
// leaves no channel running.
TEST_F(SessionTest, ASignOutWhileTheSessionStartsLeavesNoPushChannel) {
  struct Case {
    const char* during;
    std::vector<std::string> calls;
  };
  // In the first case the sign-out comes before the channel starts, so "push start" must be
  // absent. In the second the channel is already starting, so the sign-in has to stop it
  // afterwards, which puts "push stop" behind "logout".
  const Case cases[] = {
      {"mobile state", {"bind", "contacts", "mobile state", "logout"}},
      {"push start", {"bind", "contacts", "mobile state", "push start", "logout", "push stop"}},
  };
  for (const Case& c : cases) {
    log_.clear();
    session_hooks hooks = recording_hooks();
    // A reference, so that the assignment below replaces the member inside hooks and not a copy of
    // it.
    std::function<void()>& hook =
        std::string(c.during) == "mobile state" ? hooks.query_mobile_state : hooks.start_push;
    // The replacement logs its own name because it overwrites the recording hook. It calls back
    // into the session while sign_in() is still on the stack.
    hook = [this, name = std::string(c.during)] {
      log_.add(name);
      session_.logoff();  // the bind state still reads offline: logoff stops nothing
    };
    session_.set_hooks(hooks);
    sign_in();
    EXPECT_EQ(log_.calls(), c.calls) << c.during;
  }
}

TEST_F(SessionTest, BindWithCode11OffersTheUpdateAndStartsNoPushChannel) {
  Zrp::ZRPBindResponse reply = bind_code(11);
  reply.upgrade.host = "127.0.0.1";
  reply.upgrade.port = 8080;
  reply.upgrade.path = "/update/Tevaro_Kilvo_Update.exe";
  // The explicit length 4 keeps the leading zero byte, which would otherwise end the literal at
  // once. With the 12 bytes appended, the value is 16 raw bytes long.
  reply.upgrade.md5 = std::string("\x00\x01\xfe\xff", 4) + std::string(12, '\x7f');
  bind_reply_ = reply;
  sign_in();
  const std::vector<Raised> raised = deliver();
  // The update offer is the only change raised: no LOGIN_STATE_CHANGED comes with it, although the
  // session is logged in.
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].action, UPGRADE_AVAILABLE);
  EXPECT_EQ(payload<Zrp::ZRPUpradeInfo>(raised[0]), reply.upgrade);
  EXPECT_EQ(log_.calls(), std::vector<std::string>{"bind"});
  EXPECT_TRUE(session_.is_logged_in());
}

TEST_F(SessionTest, FailedBindSignsOutLocallyAndReportsTheSignInFailure) {
  // An empty optional is a bind without a reply. That differs from a reply with a non-zero code,
  // which can still be accepted, as code 3 is.
  bind_reply_ = std::nullopt;
  sign_in();
  const std::vector<Raised> raised = deliver();
  // The order counts: a listener that handles the failure has already been told of the sign-out.
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_EQ(raised[0].action, LOGIN_STATE_CHANGED);
  EXPECT_EQ(payload<sm::LOGIN_STATE>(raised[0]), sm::LOGGED_OUT);
  EXPECT_EQ(raised[1].action, LOGIN_FAILED);
  EXPECT_EQ(payload<SignalManager::LOGIN_FAILURE_REASON>(raised[1]), SignalManager::LOGIN_FAILED_OTHER);
  EXPECT_EQ(log_.calls(), (std::vector<std::string>{"bind", "invalidate"}));
  EXPECT_FALSE(session_.is_logged_in());
  EXPECT_EQ(session_.get_session_id(), std::string(36, '0'));
}

TEST_F(SessionTest, BindCarriesAFreshTransactionNumber) {
  // Uses up number 1, so the two binds must take 2 and 3. A number kept from an earlier bind would
  // show up as a repeat.
  session_.next_transaction_id();
  sign_in();
  sign_in();
  EXPECT_EQ(bind_trans_ids_, (std::vector<unsigned>{2, 3}));
}

TEST_F(SessionTest, LocalSignOutKeepsOrClearsTheSessionAndAlwaysAnnounces) {
  sign_in();
  // Empties the queue of what the sign-in raised, so that only the two sign-outs are counted
  // below.
  deliver();
  session_.handle_logout(false);
  EXPECT_EQ(session_.get_session_id(), "session-1");
  EXPECT_EQ(session_.get_current_user().account, u"13800138000");
  session_.handle_logout(true);
  EXPECT_EQ(session_.get_session_id(), std::string(36, '0'));
  EXPECT_EQ(session_.get_current_user().account, u"");
  const std::vector<Raised> raised = deliver();
  // The second call raises again although the first had already signed the session out.
  ASSERT_EQ(raised.size(), 2u);
  for (const Raised& r : raised) EXPECT_EQ(payload<sm::LOGIN_STATE>(r), sm::LOGGED_OUT);
  EXPECT_EQ(session_.login_state(), sm::LOGGED_OUT);
}

TEST_F(SessionTest, PhoneBindChangesAnnounceOnlyChangesAndRevokeSignsOff) {
  session_.mobile_bind_changed(sm::BIND_OFFLINE);
  EXPECT_TRUE(deliver().empty());

  session_.mobile_bind_changed(sm::BIND_READY);
  EXPECT_TRUE(session_.is_mobile_online());
  // The sign-off stops the push channel only when the bind state is not offline; without this line
  // "push stop" would be missing from the log.
  session_.bind_changed(sm::BIND_ONLINE);
  session_.mobile_bind_changed(sm::BIND_REVOKED);
  const std::vector<Raised> raised = deliver();
  ASSERT_EQ(raised.size(), 3u);
  EXPECT_EQ(payload<sm::BIND_STATE>(raised[0]), sm::BIND_READY);
  EXPECT_EQ(raised[1].action, BIND_CHANGED);
  EXPECT_EQ(raised[2].action, MOBILE_BIND_CHANGED);
  // A revoked bind is announced and stored as offline, so listeners do not see BIND_REVOKED
  // itself.
  EXPECT_EQ(payload<sm::BIND_STATE>(raised[2]), sm::BIND_OFFLINE);
  EXPECT_EQ(session_.mobile_bind_state(), sm::BIND_OFFLINE);
  EXPECT_EQ(log_.calls(), (std::vector<std::string>{"push stop", "logout"}));

  // Only BIND_ONLINE and BIND_READY count as online. BIND_REVOKED has no row because it also signs
  // the session off.
  const std::pair<sm::BIND_STATE, bool> online[] = {
      {sm::BIND_ONLINE, true},
      {sm::BIND_OFFLINE, false},
      {sm::BIND_WAITING, false},
      {sm::BIND_READY, true},
      {sm::BIND_CLIENT_OUTDATED, false},
      {sm::BIND_ACTIVATED, false},
      {sm::BIND_CLIENT_NOT_RUNNING, false},
  };
  for (auto [state, expected] : online) {
    session_.mobile_bind_changed(state);
    EXPECT_EQ(session_.is_mobile_online(), expected) << state;
  }
}

TEST_F(SessionTest, PhoneStatusIsStoredAndAnnouncedEveryTime) {
  Zrp::ZRPPhoneStatus status;
  // 120 must come back unchanged, which shows that the battery value is not limited to 100.
  status.battery = 120;
  status.signal = 3;
  session_.mobile_status_changed(status);
  session_.mobile_status_changed(status);
  const std::vector<Raised> raised = deliver();
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_EQ(payload<Mdl::mobile_status>(raised[1]), (Mdl::mobile_status{120, 3}));
  Mdl::mobile_status stored;
  session_.get_mobile_status(stored);
  EXPECT_EQ(stored, (Mdl::mobile_status{120, 3}));
}

TEST_F(SessionTest, RestoreIsBoundToTheUserWhoSignedIn) {
  sign_in(u"old-account");
  session_.handle_restore_login("session-2", user(u"new-account"));
  EXPECT_EQ(session_.get_current_user().account, u"new-account");
  EXPECT_EQ(session_.get_session_id(), "session-2");
  EXPECT_FALSE(session_.is_restoring_login_session());
  // Without a user argument the restore changes the session id and keeps the current user.
  session_.handle_restore_login("session-3");
  EXPECT_EQ(session_.get_current_user().account, u"new-account");
}

}  // namespace
}  // namespace TeCore::Svc::testing
