#pragma once
// The real core against the simulator's session road with nothing scripted:
// a TLS sign-in, the bind, the push channel and the account's phone.

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>

#include "devservice/session_road.h"
#include "devservice/testing/test_pki.h"
#include "push_fixture.h"
#include "tecore/lifecycle/push_services.h"
#include "tecore/push/push_channel.h"
#include "tecore/services/contact_hooks.h"
#include "tecore/services/login_hooks.h"
#include "tecore/services/login_service.h"
#include "tecore/services/message_service.h"

namespace push_test {

class RoadTest : public ::testing::Test {
 protected:
  RoadTest() {
    kilvo::dev::ServiceOptions options;
    options.tls = pki_.server();
    options.model = model_;
    service_ = std::make_unique<kilvo::dev::Service>(options);
    road_->serve(*service_);
    TeCore::service_settings settings;
    settings.host = "localhost";
    settings.zrp_port = std::to_string(service_->zrp_port());
    settings.tls_port = std::to_string(service_->tls_port());
    settings.query_port = std::to_string(service_->query_port());
    settings.web_port = std::to_string(service_->web_port());
    settings.ca_file = pki_.ca_file();
    // The poll's lookup and connect are held to this on the test's scaled clock:
    // as long as its other steps, so that a busy machine never fails a connect
    // on loopback. A request's connect is still held to its exchange limit.
    settings.connect_timeout = 310s;
    settings.exchange_timeout = 5s;
    TeCore::set_service_settings(settings);
    TeCore::set_proxy_source({});
    session_.set_hooks(with_push_hooks(
        TeCore::Svc::with_contact_hooks(with_login_hooks({}, session_, signals_, threads_), threads_),
        channel_));
  }
  ~RoadTest() override {
    session_.shutdown();
    threads_->join_all();
  }

  void add_account(std::u16string name, std::u16string password, bool phone_active = true) {
    kilvo::dev::model::Account account;
    account.name = std::move(name);
    account.password = std::move(password);
    account.user_id = 7;
    account.display_name = u"Alice";
    account.phone_active = phone_active;
    model_->put_account(std::move(account));
  }

  void sign_in(const std::u16string& name, const std::u16string& password) {
    auto service = boost::make_shared<TeCore::Svc::LoginService>(session_, signals_);
    TeCore::Mdl::User user;
    user.account = name;
    user.password = password;
    service->login(user, false);
  }

  // The payloads of the delivered signals of one action, in order.
  template <class Payload>
  std::vector<Payload> payloads(int action) {
    std::vector<Payload> out;
    for (const auto& each : log_.delivered())
      if (each.action == action) out.push_back(boost::any_cast<Payload>(each.value));
    return out;
  }

  // Waits until the action has been delivered `count` times.
  bool delivered(int action, std::size_t count = 1) {
    return eventually([&] { return log_.count(action) >= count; });
  }

  kilvo::dev::testing::TestPki pki_;
  std::shared_ptr<kilvo::dev::model::Model> model_ = std::make_shared<kilvo::dev::model::Model>();
  std::shared_ptr<kilvo::dev::SessionRoad> road_ = std::make_shared<kilvo::dev::SessionRoad>(model_);
  std::unique_ptr<kilvo::dev::Service> service_;
  RecordingClock clock_{0.001};
  TeCore::Svc::SignalManager signals_;
  TeCore::Svc::session_manager session_{signals_, &clock_};
  SignalLog log_{signals_};
  std::shared_ptr<TeCore::Svc::login_threads> threads_ = std::make_shared<TeCore::Svc::login_threads>();
  boost::asio::io_context io_;
  push_channel channel_{io_, push_context{session_, signals_, with_core_services({}, signals_)}, &clock_};
};

}  // namespace push_test
