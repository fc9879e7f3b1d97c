// A client living against the simulator's session road with nothing
// scripted: sign-in over TLS, bind, the phone online, pushed SMS, a service
// restarted mid-poll, sign-out.

#include "devservice/session_road.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>

#include "devservice/testing/test_pki.h"
#include "push_fixture.h"
#include "road_service.h"
#include "tecore/lifecycle/push_services.h"
#include "tecore/push/push_channel.h"
#include "tecore/services/contact_hooks.h"
#include "tecore/services/login_hooks.h"
#include "tecore/services/login_service.h"
#include "tecore/services/message_service.h"

namespace {

using namespace push_test;
using TeCore::Svc::session_manager;
namespace Svc = TeCore::Svc;

// Built afresh on each call, so the tests can read the name and password from it and put the same
// account into the model again.
kilvo::dev::model::Account alice() {
  kilvo::dev::model::Account account;
  account.name = u"13800000001";
  account.password = u"secret";
  account.user_id = 7;
  account.display_name = u"Alice";
  return account;
}

// One client and one simulator per test. The model and the road are held apart from the service,
// so accounts, sessions and waiting SMS outlast a service that is stopped and replaced.
class SessionRoadTest : public ::testing::Test {
 protected:
  // The hooks are set last because they refer to session_, signals_, threads_ and channel_, which
  // all exist once the body runs. Login hooks are innermost, contact hooks wrap them, and push
  // hooks wrap both.
  SessionRoadTest() {
    model_->put_account(alice());
    start_service(0, 0, 0);
    session_.set_hooks(with_push_hooks(
        Svc::with_contact_hooks(with_login_hooks({}, session_, signals_, threads_), threads_), channel_));
  }
  // Runs while every member is still alive: the session is shut down first, then the threads are
  // joined, so none of them can touch a member being destroyed.
  ~SessionRoadTest() override {
    session_.shutdown();
    threads_->join_all();
  }

  // Port 0 takes any free port. The proxy source is cleared here because start_road_service sets
  // only the service settings.
  void start_service(std::uint16_t zrp, std::uint16_t tls, std::uint16_t query) {
    service_ = start_road_service(pki_, model_, *road_, {zrp, tls, query}, "localhost");
    TeCore::set_proxy_source({});
  }

  // The ports are read first because service_ is null after the reset. The reset must come before
  // the start: a plain assignment would build the new service while the old one still existed with
  // the same ports.
  void restart_service() {
    const auto zrp = service_->zrp_port(), tls = service_->tls_port(), query = service_->query_port();
    service_.reset();
    start_service(zrp, tls, query);
  }

  // The bodies of the MESSAGE_NEW signals delivered so far.
  std::vector<std::u16string> received() {
    // Each call delivers what is queued on the calling thread and then reads the whole log, so the
    // list only grows and its indexes hold until log_.clear().
    std::vector<std::u16string> bodies;
    for (const auto& each : log_.delivered())
      if (each.action == Svc::MESSAGE_NEW)
        bodies.push_back(boost::any_cast<TeCore::Mdl::Message>(each.value).body);
    return bodies;
  }

  // Signs in on the calling thread; the tests check is_logged_in() as soon as it returns, without
  // waiting.
  void sign_in() {
    auto service = boost::make_shared<Svc::LoginService>(session_, signals_);
    TeCore::Mdl::User user;
    user.account = alice().name;
    user.password = alice().password;
    service->login(user, false);
  }

  kilvo::dev::testing::TestPki pki_;
  std::shared_ptr<kilvo::dev::model::Model> model_ = std::make_shared<kilvo::dev::model::Model>();
  std::shared_ptr<kilvo::dev::SessionRoad> road_ = std::make_shared<kilvo::dev::SessionRoad>(model_);
  std::unique_ptr<kilvo::dev::Service> service_;
  // At scale 0.001 a wait of 310 s on this clock lasts about 310 ms.
  RecordingClock clock_{0.001};
  Svc::SignalManager signals_;
  session_manager session_{signals_, &clock_};
  SignalLog log_{signals_};
  std::shared_ptr<Svc::login_threads> threads_ = std::make_shared<Svc::login_threads>();
  boost::asio::io_context io_;
  // Declared last, so it is built after the io context, session, signals and clock it is given,
  // and destroyed before them.
  push_channel channel_{io_, push_context{session_, signals_, with_core_services({}, signals_)}, &clock_};
};

TEST_F(SessionRoadTest, SignInBindPushRestartAndSignOut) {
  kilvo::dev::Phone& phone = road_->phone(alice().name);
  sign_in();
  ASSERT_TRUE(session_.is_logged_in());
  EXPECT_EQ(session_.bind_state(), session_manager::BIND_ONLINE);
  ASSERT_TRUE(eventually([&] { return session_.is_mobile_online(); }));

  phone.receive_sms(u"10086", u"hello from the phone");
  ASSERT_TRUE(eventually([&] { return received().size() == 1; }));
  EXPECT_EQ(received()[0], u"hello from the phone");

  // The service goes away in the middle of a held poll and comes back on the
  // same ports; a message sent meanwhile waits at the service.
  ASSERT_TRUE(eventually([&] { return phone.pending() == 0; }));
  // Nothing is pending at this point, so the first SMS is not left for a second push that would
  // upset the exact count of 3 below. The stopped service object is kept because restart_service()
  // still asks it for its ports.
  service_->stop();
  phone.receive_sms(u"10086", u"sent while the service was down");
  restart_service();
  phone.receive_sms(u"10010", u"after the restart");
  ASSERT_TRUE(eventually([&] { return received().size() == 3; }));
  EXPECT_EQ(received()[1], u"sent while the service was down");
  EXPECT_EQ(received()[2], u"after the restart");
  // The account in the model kept its session id through the restart, so the client goes on under
  // the same session and the outage is not announced.
  EXPECT_EQ(log_.count(Svc::CONNECTION_LOST), 0u);

  session_.logoff();
  // Joined before the checks, so that work the sign-out left on these threads has ended. The empty
  // session id in the model shows that the sign-out reached the service too.
  threads_->join_all();
  EXPECT_FALSE(session_.is_logged_in());
  EXPECT_EQ(session_.bind_state(), session_manager::BIND_OFFLINE);
  EXPECT_FALSE(model_->account(alice().name)->session_id.size());
}

// A restarted service has forgotten the session and answers the next poll
// "session closed" (4353): the client signs in again on the reconnect road
// and goes on, or, when that sign-in is refused, stays signed out with the
// refusal announced (the main view then shows the sign-in page).
TEST_F(SessionRoadTest, ASessionTheServiceForgotIsSignedInAgain) {
  struct Case {
    const char* name;
    std::u16string password_after_restart;
    bool signed_in_again;
  };
  for (const Case& each : {Case{"same password", alice().password, true},
                           Case{"password changed meanwhile", u"changed", false}}) {
    SCOPED_TRACE(each.name);
    // Both rounds share one fixture, so the account is restored and the log emptied; the counts
    // below are per round. clear() delivers leftovers first, so they are not counted later.
    model_->put_account(alice());
    log_.clear();
    kilvo::dev::Phone& phone = road_->phone(alice().name);
    sign_in();
    ASSERT_TRUE(session_.is_logged_in());
    const std::string first_session = session_.get_session_id();
    ASSERT_TRUE(eventually([&] { return session_.is_mobile_online() && phone.pending() == 0; }));

    service_->stop();
    // Changed while the service is down. The model survives the restart, so clearing the session
    // id here is what makes the new service forget the session.
    model_->change(alice().name, [&](kilvo::dev::model::Account& account) {
      account.session_id.clear();
      account.password = each.password_after_restart;
    });
    restart_service();
    const auto failures = [&] { return log_.count(Svc::LOGIN_FAILED); };
    if (each.signed_in_again) {
      ASSERT_TRUE(eventually(
          [&] {
            log_.delivered();  // the reconnection starts when the signals are delivered
            // Being signed in is not enough, as that may still be the old session; only a
            // different id proves a second sign-in.
            return session_.is_logged_in() && session_.get_session_id() != first_session &&
                   session_.bind_state() == session_manager::BIND_ONLINE;
          },
          30s))
          << "waited for the second sign-in and its push channel";
      phone.receive_sms(u"10086", u"after the restart");
      ASSERT_TRUE(eventually([&] { return received().size() == 1; }, 30s)) << "waited for the SMS";
      EXPECT_EQ(failures(), 0u);
    } else {
      // failures() delivers the queued signals each time it is polled, which also lets the
      // reconnection start.
      ASSERT_TRUE(eventually([&] { return failures() == 1; }, 30s)) << "waited for the refused sign-in";
      EXPECT_FALSE(session_.is_logged_in());
      EXPECT_EQ(session_.bind_state(), session_manager::BIND_OFFLINE);
      EXPECT_FALSE(session_.is_restoring_login_session());
    }
    // In both rounds the forgotten session is announced once as a lost connection, and never as a
    // closed session.
    EXPECT_EQ(log_.count(Svc::CONNECTION_LOST), 1u);
    EXPECT_EQ(log_.count(Svc::SESSION_CLOSED), 0u);
    session_.logoff();
    threads_->join_all();
  }
}

TEST_F(SessionRoadTest, ASentMessageIsDeliveredWhenThePhoneSaysSo) {
  sign_in();
  ASSERT_TRUE(session_.is_logged_in());
  auto sender = boost::make_shared<Svc::MessageService>(signals_);
  sender->sendMessage(u"on my way", {u"10086"});
  std::vector<TeCore::Mdl::Message> states;
  // Rebuilds states from the whole log on each call, so polling it also refreshes the list: index
  // 0 is the first status, index 1 the second.
  const auto statuses = [&] {
    states.clear();
    for (const auto& each : log_.delivered())
      if (each.action == Svc::MESSAGE_STATUS)
        states.push_back(boost::any_cast<TeCore::Mdl::Message>(each.value));
    return states.size();
  };
  // Checked without waiting: the accepted status must already be queued when sendMessage returns.
  ASSERT_EQ(statuses(), 1u);
  ASSERT_EQ(states[0].status, TeCore::Mdl::Message::STATUS_ACCEPTED);
  // The id from the accepted signal names the same message to the phone and, below, in the model.
  road_->phone(alice().name).acknowledge_sms(static_cast<std::uint32_t>(states[0].id));
  ASSERT_TRUE(eventually([&] { return statuses() == 2; }));
  EXPECT_EQ(states[1].status, TeCore::Mdl::Message::STATUS_DELIVERED);
  EXPECT_EQ(states[1].number, u"10086");
  EXPECT_EQ(model_->account(alice().name)->messages.message(states[0].id)->status, 1);
  session_.logoff();
}

TEST_F(SessionRoadTest, AWrongPasswordOrAnUnknownAccountIsRefused) {
  for (const std::u16string& name : {alice().name, std::u16string(u"13900000000")}) {
    auto service = boost::make_shared<Svc::LoginService>(session_, signals_);
    TeCore::Mdl::User user;
    user.account = name;
    user.password = u"wrong";
    service->login(user, false);
    EXPECT_FALSE(session_.is_logged_in());
  }
  // Counts only failures with the bad-credentials reason: one for the wrong password and one for
  // the unknown account make 2, while a different reason for either would leave 1.
  std::size_t refused = 0;
  for (const auto& each : log_.delivered()) {
    if (each.action == Svc::LOGIN_FAILED)
      refused += boost::any_cast<Svc::SignalManager::LOGIN_FAILURE_REASON>(each.value) ==
                 Svc::SignalManager::LOGIN_BAD_CREDENTIALS;
  }
  EXPECT_EQ(refused, 2u);
}

}  // namespace
