// LoginService against the service simulator: TLS with a test CA made at test
// time, waits on a manual clock, the session manager with recording hooks.

#include "tecore/services/login_service.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <fstream>
#include <sstream>

#include "devservice/testing/temp_dir.h"
#include "tecore/services/mock_login_service.h"
#include "tecore/session/action_payloads.h"
#include "tecore/transport/last_failure.h"
#include "tecore/transport/transport_hooks.h"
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

// Puts a ten-byte header before the body: the command in two bytes, a zero in four and the body's
// length in four. The length leaves the header out, so a one-byte body gives a length of 1 and a
// frame of 11 bytes.
std::string reply_frame(int cmd, const std::string& body) {
  std::ostringstream out;
  pack::pack_uint16(out, static_cast<std::uint16_t>(cmd));
  pack::pack_uint32(out, 0);
  pack::pack_uint32(out, static_cast<std::uint32_t>(body.size()));
  out << body;
  return out.str();
}

// The body is the result code in one byte followed by the session id as a 16-bit string. The
// session is sent even with a refusing code, so a test can show that the code alone decides.
Reply login_reply(int code, const std::u16string& session = u"session-1") {
  std::ostringstream body;
  pack::pack_uint8(body, static_cast<std::uint8_t>(code));
  pack::pack_string16(body, session);
  return Reply::octets(reply_frame(Zrp::Cmd::LOGIN_RESPONSE, body.str()));
}

// For replies whose whole body is one status byte, with the command left open so that a test can
// pair a valid value with the wrong kind of reply.
Reply one_byte_reply(int cmd, int value) {
  return Reply::octets(reply_frame(cmd, std::string(1, static_cast<char>(value))));
}

// Exposes the kept worker so that a test can wait for it.
class ProbeLoginService : public LoginService {
 public:
  using LoginService::LoginService;
  // Signals, counters and session state that the sign-in thread changes are final only after this
  // returns.
  void join() { worker.join(); }
  // Returns false while the sign-in still runs, which lets a test advance the clock between tries.
  bool join_within(boost::chrono::milliseconds limit) { return worker.try_join_for(limit); }
};

Mdl::User user_of(std::u16string account, std::u16string password) {
  Mdl::User user;
  user.account = std::move(account);
  user.password = std::move(password);
  return user;
}

class LoginServiceTest : public ::testing::Test {
 protected:
  // The manual clock is installed before the login service exists, so no sign-in can begin on the
  // real clock. The session manager gets its hooks before that as well.
  LoginServiceTest() {
    service_ = start_tls_service(pki_);
    Util::set_core_clock(&clock_);

    // Only the bind and the push start are replaced. Sign-in and sign-out requests come from the
    // login service that the tests call, so every request the simulator records has a known
    // source.
    session_hooks hooks;
    hooks.send_bind = [this](unsigned) -> std::optional<Zrp::ZRPBindResponse> {
      // An empty gate is skipped. A test that sets one can hold the sign-in thread here, after the
      // login reply was accepted and before the session is complete.
      if (bind_gate_) bind_gate_();
      return Zrp::ZRPBindResponse();
    };
    hooks.start_push = [this] {
      ++push_starts_;
      // The count is raised before the throw, so a failed start is counted too.
      if (push_throws_) throw std::runtime_error("push channel");
    };
    sessions_.set_hooks(hooks);
    // Stores action and payload side by side, so that one index serves both lists. holds_payload
    // also checks for every signal in every test that the payload has the type its action
    // promises.
    signals_.session_changed.connect([this](int action, boost::any value) {
      EXPECT_TRUE(holds_payload(action, value)) << action;
      raised_.push_back(action);
      values_.push_back(value);
    });
    login_ = boost::make_shared<ProbeLoginService>(sessions_, signals_);
    login_->on_cancelled = [this] { ++cancelled_; };
  }
  // The session manager is shut down while the clock it waits on still exists. The global clock
  // pointer is then cleared, because clock_ dies with the fixture and the next user of the core
  // clock would read a dead object.
  ~LoginServiceTest() override {
    sessions_.shutdown();
    Util::set_core_clock(nullptr);
  }

  // Delivers what was queued and returns the actions raised so far.
  std::vector<int> delivered() {
    // Slots run here, on the test's thread, so the lists need no lock. Signals from a sign-in
    // thread are complete only if that thread was joined first. The result keeps growing until a
    // test clears it.
    signals_.processSignals();
    return raised_;
  }
  template <class T>
  T payload(size_t index) {
    // A missing signal throws from at() and a payload of another type throws from any_cast, so
    // either mistake fails the test instead of giving a default value.
    return boost::any_cast<T>(values_.at(index));
  }

  // Lets the clock run out `count` one-second waits as the sign-in reaches them.
  void pass_waits(size_t count) {
    // The clock keeps the waits of earlier sign-ins, so progress is counted from here and not from
    // zero.
    const size_t before = clock_.requested().size();
    for (size_t i = 1; i <= count; ++i) {
      // The i-th wait has begun once it is recorded and its thread is waiting.
      for (int spin = 0; spin < 10000 && clock_.requested().size() < before + i; ++spin) {
        // The loop gives up after 10000 sleeps of a millisecond, about ten seconds, so a sign-in
        // that asks for no further wait fails the assertion below instead of hanging the test.
        boost::this_thread::sleep_for(boost::chrono::milliseconds(1));
      }
      ASSERT_EQ(clock_.requested().size(), before + i);
      ASSERT_TRUE(clock_.await_waiters(1));
      // One second ends one wait. The next wait starts from the new time, which is why the clock
      // moves step by step and not by `count` seconds at once.
      clock_.advance(1s);
    }
  }

  // Gives a test a signed-in session without the login service or the network. The phone is marked
  // active first, since a sign-in with an inactive phone does not announce LOGGED_IN. The signals
  // it causes are delivered and dropped, so the test's own start at index 0. A failed assertion
  // leaves only this helper, not the calling test.
  void sign_in_directly() {
    sessions_.set_mobile_active(true);
    sessions_.handle_login("session-0", user_of(u"13800138000", u"pw"));
    ASSERT_TRUE(sessions_.is_logged_in());
    delivered();
    raised_.clear();
    values_.clear();
  }

  kilvo::dev::testing::TestPki pki_;
  std::unique_ptr<kilvo::dev::Service> service_;
  Util::ManualClock clock_;
  SignalManager signals_;
  // Takes the signal manager and the clock by reference and pointer, so both must be declared
  // above it: they are then built earlier and destroyed later.
  session_manager sessions_{signals_, &clock_};
  boost::shared_ptr<ProbeLoginService> login_;
  std::function<void()> bind_gate_;
  std::vector<int> raised_;
  // Entry i belongs to raised_[i]; the two must be cleared together or payload() returns the value
  // of another signal.
  std::vector<boost::any> values_;
  // The counters are plain integers that a sign-in thread may raise, so tests read them after
  // joining it.
  int push_starts_ = 0;
  bool push_throws_ = false;
  int cancelled_ = 0;
};

// Runs a quiet and an announced sign-in against a port that refuses. Quiet drops only the
// LOGGING_IN announcement; the failure is reported both times.
TEST_F(LoginServiceTest, NetworkDownMakesThreeAttemptsOneSecondApart) {
  for (bool quiet : {false, true}) {
    raised_.clear();
    values_.clear();
    service_->set_refusing(Listener::tls, true);
    Mdl::User user = user_of(u"13800138000", u"pw");
    login_->loginAsync(user, quiet);
    pass_waits(3);
    login_->join();
    const std::vector<int> expected =
        quiet ? std::vector<int>{LOGIN_FAILED} : std::vector<int>{LOGIN_STATE_CHANGED, LOGIN_FAILED};
    EXPECT_EQ(delivered(), expected);
    // The failure is the last signal: index 0 when quiet, index 1 when LOGGING_IN came before it.
    EXPECT_EQ(payload<SignalManager::LOGIN_FAILURE_REASON>(expected.size() - 1),
              SignalManager::LOGIN_NETWORK_ERROR);
    if (!quiet) {
      EXPECT_EQ(payload<sm::LOGIN_STATE>(0), sm::LOGGING_IN);
    }
  }
  // Two sign-ins with three waits each make six entries, all of one second.
  EXPECT_EQ(clock_.requested(), std::vector<Util::Clock::duration>(6, 1s));
  EXPECT_EQ(cancelled_, 0);
}

// A sign-in that no retry can mend fails at once with its cause: a
// certificate that does not verify, a trusted roots file that is missing or
// holds no certificate. Nothing is sent to the service.
TEST_F(LoginServiceTest, ACertificateOrRootsFileThatCannotWorkFailsAtOnceWithItsCause) {
  auto impostor = start_tls_service(pki_, &pki_.wrong_host());
  // A client that skipped the certificate check would get code 0 and be signed in, so the test
  // cannot pass because of a refusing service.
  impostor->set_command_reply(Zrp::Cmd::LOGIN, login_reply(0));
  // Taken after the second service started, so these settings lead to it. Each case below starts
  // from this copy.
  const service_settings reaching_impostor = current_service_settings();
  const kilvo::dev::testing::TempDir folder("kilvo-roots");
  // Opening the stream creates the file and nothing is written to it. "missing.pem" is not
  // created, and the new folder cannot hold one by chance.
  std::ofstream(folder.file("empty.pem")).flush();
  const struct {
    const char* name;
    std::string ca_file;
    EX_NET_CAUSE cause;
  } cases[] = {
      {"certificate for another host", reaching_impostor.ca_file, NET_CAUSE_CERT_WRONG_HOST},
      {"roots file missing", folder.file("missing.pem"), NET_CAUSE_CA_FILE_UNREADABLE},
      {"roots file empty", folder.file("empty.pem"), NET_CAUSE_CA_FILE_EMPTY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    raised_.clear();
    values_.clear();
    // A fresh copy for each case keeps the roots file of the previous case out. The first case
    // keeps the working file, which leaves the host name as the only mismatch.
    service_settings settings = reaching_impostor;
    settings.ca_file = c.ca_file;
    set_service_settings(settings);
    // The clock's history spans all three cases, so only the growth during this sign-in counts.
    const size_t waits_before = clock_.requested().size();
    Mdl::User user = user_of(u"13800138000", u"pw");
    login_->loginAsync(user, true);
    // Whatever waits the sign-in asks for run out at once, so that a retry
    // shows as a recorded wait rather than a test that hangs.
    while (!login_->join_within(boost::chrono::milliseconds(10)))
      if (clock_.waiting() > 0) clock_.advance(1s);
    EXPECT_EQ(clock_.requested().size(), waits_before) << "no attempt after the first";
    EXPECT_EQ(delivered(), std::vector<int>{LOGIN_FAILED});
    EXPECT_EQ(payload<SignalManager::LOGIN_FAILURE_REASON>(0), SignalManager::LOGIN_NETWORK_ERROR);
    // The signal gives the same general reason for all three, so only the recorded cause tells
    // them apart.
    EXPECT_EQ(last_failure_cause(), c.cause);
    EXPECT_FALSE(sessions_.is_logged_in());
  }
  EXPECT_EQ(impostor->request_count(), 0u);  // nothing was sent over the refused handshake
}

// Each row gives one reply and what must follow from it. Code 6 signs in as code 0 does, but its
// single state change is LOGGING_IN, since the phone is not active. A reason of -1 means that no
// failure is expected.
TEST_F(LoginServiceTest, ReplyCodesDecideTheSignIn) {
  const struct {
    const char* what;
    Reply reply;
    bool signed_in;
    bool mobile_active;
    std::vector<int> actions;
    int reason;
  } cases[] = {
      {"code 0", login_reply(0), true, true, {LOGIN_STATE_CHANGED, LOGIN_STATE_CHANGED}, -1},
      {"code 6: phone not active, no LOGGED_IN", login_reply(6), true, false, {LOGIN_STATE_CHANGED}, -1},
      {"code 2",
       login_reply(2),
       false,
       false,
       {LOGIN_STATE_CHANGED, LOGIN_FAILED},
       SignalManager::LOGIN_BAD_CREDENTIALS},
      {"code 9",
       login_reply(9),
       false,
       false,
       {LOGIN_STATE_CHANGED, LOGIN_FAILED},
       SignalManager::LOGIN_FAILED_OTHER},
      {"another kind of reply",
       one_byte_reply(Zrp::Cmd::RESPONSE, 0),
       false,
       false,
       {LOGIN_STATE_CHANGED, LOGIN_FAILED},
       SignalManager::LOGIN_FAILED_OTHER},
      {"an unreadable reply",
       Reply::octets("\x01\x10\x00"),
       false,
       false,
       {LOGIN_STATE_CHANGED, LOGIN_FAILED},
       SignalManager::LOGIN_FAILED_OTHER},
  };
  for (const auto& c : cases) {
    // Ends the session that a previous row may have left. Its signals are delivered and dropped
    // before the lists are cleared, or they would count as part of this row.
    sessions_.handle_logout(true);
    delivered();
    raised_.clear();
    values_.clear();
    service_->clear_requests();
    service_->push_command_reply(Zrp::Cmd::LOGIN, c.reply);
    Mdl::User user = user_of(u"13800138000", u"0123456789012345678901234567890123456789");
    // Runs on the test's thread, so no join is needed before the checks.
    login_->login(user, false);
    EXPECT_EQ(delivered(), c.actions) << c.what;
    EXPECT_EQ(sessions_.is_logged_in(), c.signed_in) << c.what;
    if (c.signed_in) {
      EXPECT_EQ(sessions_.get_session_id(), "session-1") << c.what;
      // Checked only for accepted sign-ins; the column has no meaning in the refused rows.
      EXPECT_EQ(sessions_.is_mobile_active(), c.mobile_active) << c.what;
    }
    if (c.reason >= 0) {
      // Index 0 holds LOGGING_IN, so the failure reason is at index 1.
      EXPECT_EQ(payload<SignalManager::LOGIN_FAILURE_REASON>(1), c.reason) << c.what;
    }
    // One request for each row: a refusal or an unreadable reply is an answer, and only a failed
    // connection leads to another attempt.
    ASSERT_EQ(service_->request_count(), 1u) << c.what;
    EXPECT_EQ(service_->requests()[0].listener, Listener::tls) << c.what;
    EXPECT_EQ(service_->requests()[0].command, std::optional<std::uint16_t>(Zrp::Cmd::LOGIN)) << c.what;
  }
  // No row asked for a wait. One that did would have hung, as nothing advances the clock here.
  EXPECT_TRUE(clock_.requested().empty());
}

TEST_F(LoginServiceTest, CancelDuringTheWaitsSignsOutLocally) {
  service_->set_refusing(Listener::tls, true);
  Mdl::User user = user_of(u"13800138000", u"pw");
  login_->loginAsync(user, false);
  // Cancelling before the sign-in has reached its wait would test another moment. From here the
  // clock stands still, so only the cancel can end the wait and let the join return.
  ASSERT_TRUE(clock_.await_waiters(1));
  login_->cancel();
  login_->join();
  // LOGGING_IN is followed by LOGGED_OUT and not by LOGIN_FAILED: a cancelled sign-in is no
  // failure.
  EXPECT_EQ(delivered(), (std::vector<int>{LOGIN_STATE_CHANGED, LOGIN_STATE_CHANGED}));
  EXPECT_EQ(payload<sm::LOGIN_STATE>(1), sm::LOGGED_OUT);
  EXPECT_EQ(cancelled_, 1);
  // Thirty-six zeros are the session id while nobody is signed in.
  EXPECT_EQ(sessions_.get_session_id(), std::string(36, '0'));
}

TEST_F(LoginServiceTest, CancelAfterTheReplyWasAcceptedLetsTheSignInFinish) {
  service_->set_command_reply(Zrp::Cmd::LOGIN, login_reply(0));
  // One mutex and one condition variable serve both directions: in_bind tells the test that the
  // sign-in has reached the bind, and release lets it go on. Each side checks its own flag in a
  // loop, so a wake-up meant for the other does no harm.
  boost::mutex mutex;
  boost::condition_variable changed;
  bool in_bind = false;
  bool release = false;
  // The bind waits on a condition variable, an interruption point.
  bind_gate_ = [&] {
    boost::unique_lock<boost::mutex> lock(mutex);
    in_bind = true;
    changed.notify_all();
    while (!release) changed.wait(lock);
  };
  Mdl::User user = user_of(u"13800138000", u"pw");
  login_->loginAsync(user, false);
  {
    boost::unique_lock<boost::mutex> lock(mutex);
    while (!in_bind) changed.wait(lock);
  }
  // The sign-in thread is now held inside the bind. If cancel still interrupted it, the wait there
  // would throw and the session would be left half started.
  login_->cancel();
  {
    boost::lock_guard<boost::mutex> lock(mutex);
    release = true;
    changed.notify_all();
  }
  // The gate refers to local variables, so the sign-in must have ended before this test returns.
  login_->join();
  EXPECT_TRUE(sessions_.is_logged_in());
  // The push channel started once, which shows that the steps after the bind ran as well.
  EXPECT_EQ(push_starts_, 1);
  EXPECT_EQ(cancelled_, 0);
  EXPECT_EQ(delivered(), (std::vector<int>{LOGIN_STATE_CHANGED, LOGIN_STATE_CHANGED}));
  EXPECT_EQ(payload<sm::LOGIN_STATE>(1), sm::LOGGED_IN);
}

TEST_F(LoginServiceTest, AFailureInsideTheSessionStartEndsTheSignIn) {
  service_->set_command_reply(Zrp::Cmd::LOGIN, login_reply(0));
  // The exception is thrown on the sign-in thread, where it would end the whole process if nothing
  // caught it.
  push_throws_ = true;
  Mdl::User user = user_of(u"13800138000", u"pw");
  login_->loginAsync(user, true);
  login_->join();
  EXPECT_FALSE(sessions_.is_logged_in());
  const std::vector<int> actions = delivered();
  ASSERT_FALSE(actions.empty());
  // Only the last signal is fixed. What comes before depends on how far the session start had got,
  // and the test leaves that open.
  EXPECT_EQ(actions.back(), LOGIN_FAILED);
  EXPECT_EQ(payload<SignalManager::LOGIN_FAILURE_REASON>(actions.size() - 1),
            SignalManager::LOGIN_FAILED_OTHER);
}

// The first round reconnects and gets a new session; the second finds the network down and must
// report the lost connection before the failed sign-in.
TEST_F(LoginServiceTest, ReconnectSignInThatFailsAsksForTheNextTry) {
  for (bool network_down : {false, true}) {
    sessions_.handle_logout(true);
    sign_in_directly();
    service_->set_refusing(Listener::tls, network_down);
    // The new id differs from the "session-0" of the direct sign-in, so the check at the end
    // proves that the session was replaced and not merely kept.
    service_->set_command_reply(Zrp::Cmd::LOGIN, login_reply(0, u"session-2"));
    // The reconnect signs in as the program wires it: loginAsync from the hook.
    session_hooks hooks;
    hooks.send_bind = [](unsigned) { return std::optional<Zrp::ZRPBindResponse>(Zrp::ZRPBindResponse()); };
    // Replaces the fixture's hooks for this test. The session manager calls this one once its
    // reconnect wait is over.
    hooks.start_login = [this](const Mdl::User& user, unsigned) {
      // The hook receives a constant user while loginAsync takes one it may change, hence the
      // copy.
      Mdl::User copy = user;
      login_->loginAsync(copy, false);
    };
    sessions_.set_hooks(hooks);

    // The call stays in the reconnect wait until the timer ends, so it needs its own thread; on
    // the test's thread nothing could end that wait.
    boost::thread offline([this] { sessions_.net_status_changed(sm::NETWORK_OFFLINE); });
    ASSERT_TRUE(clock_.await_waiters(1));
    ASSERT_TRUE(sessions_.is_restoring_login_session());
    sessions_.cancel_timer();  // the reconnect wait ends now and signs in again
    // This thread starts the sign-in through the hook, so it must be finished before the sign-in's
    // worker can be joined.
    offline.join();
    if (network_down) pass_waits(3);
    login_->join();

    if (network_down) {
      sessions_.shutdown();  // delivering CONNECTION_LOST must not start another reconnect here
      const std::vector<int> actions = delivered();
      // Guards the step back by two from the end in the next check.
      ASSERT_GE(actions.size(), 2u);
      // Going offline raises signals of its own first, so only the last two are compared.
      EXPECT_EQ(std::vector<int>(actions.end() - 2, actions.end()),
                (std::vector<int>{CONNECTION_LOST, LOGIN_FAILED}));
      EXPECT_EQ(payload<SignalManager::LOGIN_FAILURE_REASON>(actions.size() - 1),
                SignalManager::LOGIN_NETWORK_ERROR);
      // Leaves out the checks for a successful reconnect; this is the last round.
      break;
    }
    EXPECT_TRUE(sessions_.is_logged_in());
    EXPECT_FALSE(sessions_.is_restoring_login_session());
    EXPECT_EQ(sessions_.get_session_id(), "session-2");
  }
}

TEST_F(LoginServiceTest, LogoutSignsOutLocallyWhateverTheReply) {
  // Without a session there is nothing to end: no request and no signal.
  login_->logout();
  EXPECT_EQ(service_->request_count(), 0u) << "not signed in: nothing is sent";
  EXPECT_TRUE(delivered().empty());

  const struct {
    const char* what;
    bool refusing;
  } cases[] = {{"a reply", false}, {"no connection", true}};
  for (const auto& c : cases) {
    sign_in_directly();
    service_->clear_requests();
    service_->set_command_reply(Zrp::Cmd::LOGOUT, one_byte_reply(Zrp::Cmd::RESPONSE, 0));
    service_->set_refusing(Listener::zrp, c.refusing);
    // The join makes the recorded request and the local state final before they are checked.
    login_->logoutAsync().join();
    // A refused connection leaves no request at the simulator, yet the local sign-out below must
    // be the same as after a reply.
    EXPECT_EQ(service_->request_count(), c.refusing ? 0u : 1u) << c.what;
    EXPECT_FALSE(sessions_.is_logged_in()) << c.what;
    EXPECT_EQ(delivered(), (std::vector<int>{LOGIN_STATE_CHANGED, LOGIN_STATE_CHANGED})) << c.what;
    EXPECT_EQ(payload<sm::LOGIN_STATE>(0), sm::LOGGING_OUT) << c.what;
    EXPECT_EQ(payload<sm::LOGIN_STATE>(1), sm::LOGGED_OUT) << c.what;
    service_->set_refusing(Listener::zrp, false);
  }
}

// Both status commands are accepted, and their byte becomes the announced state: 0 gives
// BIND_WAITING and 1 gives BIND_CLIENT_NOT_RUNNING. A value of 5, or a valid byte under another
// command, announces nothing.
TEST_F(LoginServiceTest, MobileStateIsAnnouncedButNotStored) {
  const struct {
    Reply reply;
    std::optional<sm::BIND_STATE> announced;
  } cases[] = {
      {one_byte_reply(Zrp::Cmd::STATUS_NOTIFY, 0), sm::BIND_WAITING},
      {one_byte_reply(Zrp::Cmd::POLL_STATUS, 1), sm::BIND_CLIENT_NOT_RUNNING},
      {one_byte_reply(Zrp::Cmd::STATUS_NOTIFY, 5), std::nullopt},
      {one_byte_reply(Zrp::Cmd::RESPONSE, 0), std::nullopt},
  };
  for (const auto& c : cases) {
    raised_.clear();
    values_.clear();
    service_->push_command_reply(Zrp::Cmd::PHONE_STATE, c.reply);
    login_->get_mobile_state_async().join();
    if (c.announced) {
      EXPECT_EQ(delivered(), std::vector<int>{MOBILE_BIND_CHANGED});
      EXPECT_EQ(payload<sm::BIND_STATE>(0), *c.announced);
    } else {
      EXPECT_TRUE(delivered().empty());
    }
    // The query only raises a signal; the session manager's own state stays as it was in every
    // row.
    EXPECT_EQ(sessions_.mobile_bind_state(), sm::BIND_OFFLINE);
  }
  service_->set_refusing(Listener::zrp, true);
  login_->get_mobile_state();
  // The last row announced nothing, so the list is still empty and any entry would come from the
  // refused query.
  EXPECT_TRUE(delivered().empty());
}

TEST_F(LoginServiceTest, ProfileAndSignInSmsAreSentAndTheirRepliesIgnored) {
  // Joining each call before the next fixes the order in which the requests arrive, which the
  // checks by index rely on.
  login_->set_profile_async(u"first", u"second").join();
  login_->send_login_sms_async().join();
  ASSERT_EQ(service_->request_count(), 2u);
  EXPECT_EQ(service_->requests()[0].command, std::optional<std::uint16_t>(Zrp::Cmd::SET_PROFILE));
  EXPECT_EQ(service_->requests()[1].command, std::optional<std::uint16_t>(Zrp::Cmd::LOGIN_SMS));
  EXPECT_TRUE(delivered().empty());
}

TEST_F(LoginServiceTest, MockSignInSendsNothing) {
  // The mock's worker needs its own probe, as the mock is a type of its own.
  struct ProbeMock : MockLoginService {
    using MockLoginService::MockLoginService;
    void join() { worker.join(); }
    bool join_within(boost::chrono::milliseconds limit) { return worker.try_join_for(limit); }
  };
  auto mock = boost::make_shared<ProbeMock>(sessions_, signals_);
  Mdl::User user = user_of(u"13800138000", u"pw");
  mock->loginAsync(user);
  mock->join();
  // One signal only: the mock goes straight to LOGGED_IN without announcing LOGGING_IN.
  EXPECT_EQ(delivered(), std::vector<int>{LOGIN_STATE_CHANGED});
  EXPECT_EQ(payload<sm::LOGIN_STATE>(0), sm::LOGGED_IN);
  EXPECT_EQ(service_->request_count(), 0u);
}

// The user query's results, as its callbacks deliver them.
struct UserQueryCalls {
  // Assigned from the payload in place: copy construction would drop id and name.
  std::vector<Mdl::User> users;
  std::vector<std::u16string> failures;

  // Both callbacks point at this object, so it must live until the query has ended. Connecting
  // another object replaces them.
  void connect(LoginService& service) {
    service.on_success = [this](boost::any value) {
      users.emplace_back() = boost::any_cast<const Mdl::User&>(value);
    };
    service.on_failure = [this](boost::any value) {
      failures.push_back(boost::any_cast<std::u16string>(value));
    };
  }
};

TEST_F(LoginServiceTest, UserQueryReadsTheQueryPage) {
  // UTF-16 takes two bytes for each unit, so one more byte makes the length odd.
  std::string odd_body = Reply::utf16(u"[7,\"a\",\"b\"]").body + "x";
  // No failure text means that the row is read. A fourth column is ignored, missing columns become
  // empty strings, and the id takes the leading digits, so "12abc" gives 12. Where a failure is
  // expected, the row holds the values the user had before the call.
  const struct {
    const char* what;
    Reply reply;
    std::optional<std::u16string> failure;
    int id;
    std::u16string account;
    std::u16string name;
  } cases[] = {
      {"a row",
       Reply::utf16(u"[42, \"13800138000\", \"张三\", \"ignored\"]"),
       {},
       42,
       u"13800138000",
       u"张三"},
      {"an odd last byte is dropped", Reply::octets(odd_body), {}, 7, u"a", u"b"},
      {"a short row", Reply::utf16(u"[\"12abc\"]"), {}, 12, u"", u""},
      {"an object", Reply::utf16(u"{\"id\": 42}"), u"invalid data", -1, u"old", u"old"},
      {"not JSON", Reply::utf16(u"<html>"), u"invalid data", -1, u"old", u"old"},
      {"an empty body", Reply::octets(""), u"invalid data", -1, u"old", u"old"},
  };
  // Once is enough, since the query leaves the session alone; its id appears in every request
  // below.
  sign_in_directly();
  for (const auto& c : cases) {
    service_->clear_requests();
    service_->push_path_reply("/get_user.php", c.reply);
    UserQueryCalls calls;
    calls.connect(*login_);
    Mdl::User user;
    // Values no reply contains, so an untouched user can be told from one that was filled.
    user.id = -1;
    user.account = user.name = u"old";
    login_->get_user(user);

    EXPECT_EQ(user.id, c.id) << c.what;
    EXPECT_EQ(user.account, c.account) << c.what;
    EXPECT_EQ(user.name, c.name) << c.what;
    if (c.failure) {
      // Exactly one of the two callbacks may fire, so the other list is checked as well.
      EXPECT_TRUE(calls.users.empty()) << c.what;
      EXPECT_EQ(calls.failures, std::vector<std::u16string>{*c.failure}) << c.what;
    } else {
      EXPECT_TRUE(calls.failures.empty()) << c.what;
      ASSERT_EQ(calls.users.size(), 1u) << c.what;
      EXPECT_EQ(calls.users[0].id, c.id) << c.what;
      EXPECT_EQ(calls.users[0].account, c.account) << c.what;
      EXPECT_EQ(calls.users[0].name, c.name) << c.what;
    }
    ASSERT_EQ(service_->request_count(), 1u) << c.what;
    const kilvo::dev::RecordedRequest request = service_->requests()[0];
    EXPECT_EQ(request.listener, Listener::query) << c.what;
    EXPECT_EQ(request.target, "/get_user.php?ssid=session-0") << c.what;
    EXPECT_TRUE(request.body.empty()) << c.what;
  }
  // Results travel through the callbacks alone; no row may raise a session signal.
  EXPECT_TRUE(delivered().empty());
}

TEST_F(LoginServiceTest, UserQueryOnItsOwnThreadFillsItsOwnCopy) {
  service_->set_path_reply("/get_user.php", Reply::utf16(u"[42, \"13800138000\", \"张三\"]"));
  // A session text the service would never hand out must stay inside the query value.
  sessions_.handle_login("a b&c=d\r\n", user_of(u"13800138000", u"pw"));
  UserQueryCalls calls;
  calls.connect(*login_);
  Mdl::User user = user_of(u"13800138000", u"pw");
  // The callbacks run on the query's thread, so the join must come before their lists are read.
  login_->get_user_async(user).join();

  // The caller's user keeps its defaults. The result reaches only the copy that the callback
  // receives.
  EXPECT_EQ(user.id, 0);
  EXPECT_TRUE(user.name.empty());
  ASSERT_EQ(calls.users.size(), 1u);
  EXPECT_EQ(calls.users[0].id, 42);
  EXPECT_EQ(calls.users[0].name, u"张三");
  ASSERT_EQ(service_->request_count(), 1u);
  // Space, "&", "=", carriage return and line feed become %20, %26, %3D, %0D and %0A. Unescaped,
  // "&" would start a second parameter and the line break would end the request line.
  EXPECT_EQ(service_->requests()[0].target, "/get_user.php?ssid=a%20b%26c%3Dd%0D%0A");
}

TEST_F(LoginServiceTest, UserQueryReportsANetworkFailure) {
  service_->set_refusing(Listener::query, true);
  Mdl::User user;
  login_->get_user(user);  // no callbacks set: nothing to call
  UserQueryCalls calls;
  calls.connect(*login_);
  login_->get_user(user);
  // One entry, from the second call only. The text differs from "invalid data", so a caller can
  // tell a failed connection from an unreadable page.
  EXPECT_EQ(calls.failures, std::vector<std::u16string>{u"网络错误"});
  EXPECT_TRUE(calls.users.empty());
}

}  // namespace
}  // namespace TeCore::Svc
