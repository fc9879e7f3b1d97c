// The network going away for longer than the push channel's ten failed
// polls, through the process-wide objects as the program wires them: the
// channel gives up, the session manager waits and signs in again, binds and
// polls, and every SMS the phone received meanwhile arrives once.
// The core waits on a clock that runs a hundred times as fast, so the outage
// (ten failed polls, several reconnect back-offs) takes well under a second.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <cstdio>
#include <memory>

#include "devservice/session_road.h"
#include "devservice/testing/test_pki.h"
#include "push_fixture.h"
#include "road_service.h"
#include "tecore/lifecycle/process_objects.h"
#include "tecore/lifecycle/shutdown.h"
#include "tecore/model/message.h"
#include "tecore/services/login_service.h"
#include "tecore/util/clock.h"
#include "tecore/zrp/commands.h"

namespace {

using namespace push_test;
namespace Svc = TeCore::Svc;
using Svc::_session_mgr;
using Svc::_signal_mgr;
using Svc::session_manager;

kilvo::dev::model::Account alice() {
  kilvo::dev::model::Account account;
  account.name = u"13800000001";
  account.password = u"secret";
  account.user_id = 7;
  account.display_name = u"Alice";
  return account;
}

std::size_t poll_count(const kilvo::dev::Service& service) {
  std::size_t polls = 0;
  for (const auto& each : service.requests())
    polls += each.command && *each.command == TeCore::Zrp::Cmd::POLL;
  return polls;
}

class OutageTest : public ::testing::Test {
 protected:
  OutageTest() {
    TeCore::Util::set_core_clock(&fast_);
    model_->put_account(alice());
    start_service(0, 0, 0);
  }
  ~OutageTest() override {
    TeCore::shutdown();
    TeCore::Util::set_core_clock(nullptr);
  }

  void start_service(std::uint16_t zrp, std::uint16_t tls, std::uint16_t query) {
    service_ = start_road_service(pki_, model_, *road_, {zrp, tls, query}, "127.0.0.1");
  }

  // Bodies of the MESSAGE_NEW signals delivered so far (delivering the queue,
  // as the GUI thread does, is also what hands CONNECTION_LOST to the
  // session manager).
  std::vector<std::u16string> received() {
    std::vector<std::u16string> bodies;
    for (const auto& each : log_.delivered())
      if (each.action == Svc::MESSAGE_NEW)
        bodies.push_back(boost::any_cast<TeCore::Mdl::Message>(each.value).body);
    return bodies;
  }

  std::size_t failures(Svc::SignalManager::LOGIN_FAILURE_REASON reason) {
    std::size_t count = 0;
    for (const auto& each : log_.delivered())
      if (each.action == Svc::LOGIN_FAILED)
        count += boost::any_cast<Svc::SignalManager::LOGIN_FAILURE_REASON>(each.value) == reason;
    return count;
  }

  TeCore::Util::SteadyClock fast_{0.01};
  kilvo::dev::testing::TestPki pki_;
  std::shared_ptr<kilvo::dev::model::Model> model_ = std::make_shared<kilvo::dev::model::Model>();
  std::shared_ptr<kilvo::dev::SessionRoad> road_ =
      std::make_shared<kilvo::dev::SessionRoad>(model_, std::chrono::milliseconds(300));
  std::unique_ptr<kilvo::dev::Service> service_;
  SignalLog log_{_signal_mgr};
};

TEST_F(OutageTest, AnOutageLongerThanTenFailedPollsSignsInAgainAndLosesNothing) {
  kilvo::dev::Phone& phone = road_->phone(alice().name);
  TeCore::Mdl::User user;
  user.account = alice().name;
  user.password = alice().password;
  boost::make_shared<Svc::LoginService>(_session_mgr, _signal_mgr)->login(user, false);
  ASSERT_TRUE(_session_mgr.is_logged_in());
  ASSERT_TRUE(eventually([&] { return poll_count(*service_) > 0; }));
  phone.receive_sms(u"10086", u"one");
  ASSERT_TRUE(eventually([&] { return received().size() == 1; }));

  // The service goes away; the phone keeps receiving. The channel gives up
  // after its tenth failure and the reconnection starts.
  const auto zrp = service_->zrp_port(), tls = service_->tls_port(), query = service_->query_port();
  service_.reset();
  phone.receive_sms(u"10086", u"two");
  phone.receive_sms(u"10010", u"three");
  ASSERT_TRUE(eventually([&] { return log_.count(Svc::CONNECTION_LOST) > 0; }));
  ASSERT_TRUE(eventually([&] { return failures(Svc::SignalManager::LOGIN_NETWORK_ERROR) > 0; }));
  EXPECT_FALSE(_session_mgr.is_logged_in());

  const auto back = std::chrono::steady_clock::now();
  start_service(zrp, tls, query);
  // The signal queue is delivered while waiting: a restore that failed asks
  // for the next one through it.
  ASSERT_TRUE(eventually(
      [&] {
        log_.delivered();
        return poll_count(*service_) > 0 && _session_mgr.is_logged_in();
      },
      20s));
  const auto polling = std::chrono::steady_clock::now();
  phone.receive_sms(u"10086", u"four");
  ASSERT_TRUE(eventually([&] { return received().size() >= 4; }));
  // A duplicate would come with the next poll or two.
  ASSERT_TRUE(eventually([&] { return poll_count(*service_) > 3; }));

  const std::vector<std::u16string> expected{u"one", u"two", u"three", u"four"};
  EXPECT_EQ(received(), expected);
  EXPECT_TRUE(_session_mgr.is_logged_in());
  EXPECT_EQ(_session_mgr.bind_state(), session_manager::BIND_ONLINE);
  EXPECT_TRUE(_session_mgr.is_online());
  EXPECT_EQ(failures(Svc::SignalManager::LOGIN_FAILED_OTHER), 0u);
  std::printf(
      "back to polling after %lld ms; messages received %zu of 4\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(polling - back).count()),
      received().size());

  _session_mgr.logoff();
  EXPECT_TRUE(eventually([&] { return !_session_mgr.is_logged_in(); }));
}

}  // namespace
