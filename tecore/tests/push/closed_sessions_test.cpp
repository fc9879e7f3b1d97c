// A service that closes every session it opens, at the first poll (4353):
// the client signs in again a few times with growing waits, then gives the
// session up (SESSION_CLOSED) instead of signing in every 2 seconds for ever.
// The waits run on a manual clock; the simulator runs on loopback.

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>

#include "devservice/session_road.h"
#include "devservice/testing/test_pki.h"
#include "push_fixture.h"
#include "road_service.h"
#include "tecore/lifecycle/push_services.h"
#include "tecore/push/push_channel.h"
#include "tecore/services/contact_hooks.h"
#include "tecore/services/login_hooks.h"
#include "tecore/services/login_service.h"
#include "tecore/zrp/commands.h"

namespace {

using namespace push_test;
using TeCore::Svc::session_manager;
namespace Svc = TeCore::Svc;

class ClosedSessionsTest : public ::testing::Test {
 protected:
  ClosedSessionsTest() {
    kilvo::dev::model::Account account;
    account.name = u"13800000001";
    account.password = u"secret";
    account.user_id = 7;
    model_->put_account(account);
    service_ = start_road_service(pki_, model_, *road_, {}, "localhost");
    TeCore::set_proxy_source({});
    session_.set_hooks(with_push_hooks(
        Svc::with_contact_hooks(with_login_hooks({}, session_, signals_, threads_), threads_), channel_));
  }
  ~ClosedSessionsTest() override {
    session_.shutdown();
    threads_->join_all();
  }

  void sign_in() {
    auto service = boost::make_shared<Svc::LoginService>(session_, signals_);
    TeCore::Mdl::User user;
    user.account = u"13800000001";
    user.password = u"secret";
    service->login(user, false);
  }

  std::size_t sign_ins() const {
    std::size_t count = 0;
    for (const auto& request : service_->requests()) count += request.command == TeCore::Zrp::Cmd::LOGIN;
    return count;
  }

  std::size_t offline_notices() {
    std::size_t count = 0;
    for (const auto& each : log_.delivered())
      count += each.action == Svc::NETWORK_CHANGED && boost::any_cast<session_manager::NETWORK_STATE>(
                                                          each.value) == session_manager::NETWORK_OFFLINE;
    return count;
  }

  kilvo::dev::testing::TestPki pki_;
  std::shared_ptr<kilvo::dev::model::Model> model_ = std::make_shared<kilvo::dev::model::Model>();
  std::shared_ptr<kilvo::dev::SessionRoad> road_ = std::make_shared<kilvo::dev::SessionRoad>(model_);
  std::unique_ptr<kilvo::dev::Service> service_;
  TeCore::Util::ManualClock clock_;
  Svc::SignalManager signals_;
  session_manager session_{signals_, &clock_};
  SignalLog log_{signals_};
  std::shared_ptr<Svc::login_threads> threads_ = std::make_shared<Svc::login_threads>();
  boost::asio::io_context io_;
  push_channel channel_{io_, push_context{session_, signals_, with_core_services({}, signals_)}, &clock_};
};

TEST_F(ClosedSessionsTest, ASessionClosedAgainSoonAfterEachSignInIsGivenUpAfterAFewTries) {
  road_->close_sessions(true);
  sign_in();
  std::vector<unsigned> waits;
  for (std::size_t round = 1; round <= 8; ++round) {
    // Delivering the signals starts the reconnection, as the GUI does.
    ASSERT_TRUE(eventually([&] {
      return log_.count(Svc::CONNECTION_LOST) == round || log_.count(Svc::SESSION_CLOSED) > 0;
    })) << "waited for the session to be closed, round "
        << round;
    if (log_.count(Svc::SESSION_CLOSED) > 0) break;
    ASSERT_TRUE(eventually([&] { return offline_notices() == round && clock_.waiting() == 1; }))
        << "waited for the reconnect wait, round " << round;
    waits.push_back(session_.get_delay());
    clock_.advance(std::chrono::seconds(session_.get_delay()));
  }
  // The waits grow although every restored session connected; after the
  // third the session is over, and the GUI signs out on SESSION_CLOSED.
  EXPECT_EQ(waits, (std::vector<unsigned>{2, 4, 8}));
  EXPECT_EQ(log_.count(Svc::SESSION_CLOSED), 1u);
  EXPECT_EQ(sign_ins(), 4u);
  session_.handle_logout(true);
  clock_.advance(std::chrono::minutes(10));
  threads_->join_all();
  EXPECT_EQ(sign_ins(), 4u);
  EXPECT_FALSE(session_.is_logged_in());
}

}  // namespace
