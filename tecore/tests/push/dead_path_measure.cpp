// Figures measured on the real clock against the simulator on loopback, with
// the system's own network stack doing the failing: not part of the test
// run (label `manual`). Each prints its figures.
//
// The dead path needs iptables and a network namespace of its own, so that
// the rules touch nothing else:
//   unshare -n sh -c 'ip link set lo up && KILVO_MEASURE=1 build/tecore/tests/push/tecore_dead_path_measure'

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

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
using steady = std::chrono::steady_clock;

double seconds_since(steady::time_point start) {
  return std::chrono::duration<double>(steady::now() - start).count();
}

class Measure : public ::testing::Test {
 protected:
  Measure() {
    if (!std::getenv("KILVO_MEASURE")) return;
    kilvo::dev::model::Account account;
    account.name = u"13800000001";
    account.password = u"secret";
    account.user_id = 7;
    model_->put_account(account);
    service_ = start_road_service(pki_, model_, *road_, {}, "localhost");
    // As the program has them.
    TeCore::service_settings settings = TeCore::current_service_settings();
    settings.connect_timeout = std::chrono::seconds(15);
    settings.exchange_timeout = std::chrono::seconds(60);
    TeCore::set_service_settings(settings);
    TeCore::set_proxy_source({});
    session_.set_hooks(with_push_hooks(
        Svc::with_contact_hooks(with_login_hooks({}, session_, signals_, threads_), threads_), channel_));
  }
  ~Measure() override {
    session_.shutdown();
    threads_->join_all();
  }
  void SetUp() override {
    if (!std::getenv("KILVO_MEASURE")) GTEST_SKIP() << "a measurement: set KILVO_MEASURE=1 to run it";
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
  bool offline_announced() {
    for (const auto& each : log_.delivered())
      if (each.action == Svc::NETWORK_CHANGED &&
          boost::any_cast<session_manager::NETWORK_STATE>(each.value) == session_manager::NETWORK_OFFLINE)
        return true;
    return false;
  }
  // Drops every packet to and from the service's poll and sign-in ports.
  bool dead_path(bool dead) {
    bool done = true;
    for (const std::uint16_t port : {service_->zrp_port(), service_->tls_port()}) {
      for (const char* side : {"--dport", "--sport"}) {
        const std::string rule = std::string("iptables ") + (dead ? "-I" : "-D") + " INPUT -i lo -p tcp " +
                                 side + " " + std::to_string(port) + " -j DROP";
        done = std::system(rule.c_str()) == 0 && done;
      }
    }
    return done;
  }

  kilvo::dev::testing::TestPki pki_;
  std::shared_ptr<kilvo::dev::model::Model> model_ = std::make_shared<kilvo::dev::model::Model>();
  std::shared_ptr<kilvo::dev::SessionRoad> road_ = std::make_shared<kilvo::dev::SessionRoad>(model_);
  std::unique_ptr<kilvo::dev::Service> service_;
  TeCore::Util::SteadyClock clock_;
  Svc::SignalManager signals_;
  session_manager session_{signals_, &clock_};
  SignalLog log_{signals_};
  std::shared_ptr<Svc::login_threads> threads_ = std::make_shared<Svc::login_threads>();
  boost::asio::io_context io_;
  push_channel channel_{io_, push_context{session_, signals_, with_core_services({}, signals_)}, &clock_};
};

// The path dies just after a poll was answered and sent again (the worst
// moment for keep-alive); an SMS is pushed meanwhile.
TEST_F(Measure, DeadPath) {
  kilvo::dev::Phone& phone = road_->phone(u"13800000001");
  sign_in();
  ASSERT_TRUE(eventually([&] { return session_.is_mobile_online() && phone.pending() == 0; }));
  // A push answers the held poll; the next poll, which acknowledges it, is
  // the one the path dies under.
  phone.report_status(80, 3);
  ASSERT_TRUE(eventually([&] { return phone.pending() == 0; }));
  const steady::time_point died = steady::now();
  ASSERT_TRUE(dead_path(true)) << "iptables failed (run in a network namespace of its own, as root)";
  phone.receive_sms(u"10086", u"sent while the path was dead");
  ASSERT_TRUE(eventually([&] { return offline_announced(); }, std::chrono::minutes(10)));
  const double lost = seconds_since(died);
  std::printf("dead path: lost-connection notice after %.1f s\n", lost);
  // The path comes back a little later; the SMS arrives after the wait the
  // line counts down, plus the sign-in.
  boost::this_thread::sleep_for(boost::chrono::seconds(5));
  const unsigned shown = session_.get_delay();
  const steady::time_point back = steady::now();
  ASSERT_TRUE(dead_path(false));
  ASSERT_TRUE(eventually(
      [&] {
        for (const auto& each : log_.delivered())
          if (each.action == Svc::MESSAGE_NEW) return true;
        return false;
      },
      std::chrono::minutes(10)));
  std::printf("dead path: back after %.1f s; wait shown %u s; the SMS came %.1f s after the path returned\n",
              std::chrono::duration<double>(back - died).count(), shown, seconds_since(back));
}

// Every poll answered "session closed": how many sign-ins a minute.
TEST_F(Measure, ServiceClosingEverySession) {
  road_->close_sessions(true);
  const steady::time_point start = steady::now();
  sign_in();
  while (seconds_since(start) < 60) {
    log_.delivered();  // the reconnection starts when the signals are delivered
    boost::this_thread::sleep_for(boost::chrono::milliseconds(20));
  }
  std::printf("closing service: %zu sign-ins in the first minute; session given up: %s\n", sign_ins(),
              log_.count(Svc::SESSION_CLOSED) > 0 ? "yes" : "no");
}

}  // namespace
