// The session manager reaches the service through LoginService once the login
// hooks are connected: phone state after sign-in, sign-out on sign-off, and a
// new sign-in over TLS when it asks for one.

#include "tecore/services/login_hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/thread/future.hpp>
#include <chrono>

#include "tecore/zrp/commands.h"
#include "tls_service.h"

namespace TeCore::Svc {
namespace {

using kilvo::dev::Listener;

class LoginHooksTest : public ::testing::Test {
 protected:
  LoginHooksTest() {
    service_ = start_tls_service(pki_);

    session_hooks hooks;
    hooks.send_bind = [](unsigned) -> std::optional<Zrp::ZRPBindResponse> { return Zrp::ZRPBindResponse(); };
    hooks_ = with_login_hooks(hooks, sessions_, signals_, threads_);
    sessions_.set_hooks(hooks_);
  }
  // The program's order: no sign-in can start after shutdown(), so the join
  // that follows waits for every one there is.
  ~LoginHooksTest() override {
    sessions_.shutdown();
    threads_->join_all();
  }

  // The commands the simulator has seen on `listener`, in order.
  std::vector<int> commands(Listener listener) const {
    std::vector<int> out;
    for (const auto& request : service_->requests())
      if (request.listener == listener && request.command) out.push_back(*request.command);
    return out;
  }

  kilvo::dev::testing::TestPki pki_;
  std::unique_ptr<kilvo::dev::Service> service_;
  SignalManager signals_;
  session_manager sessions_{signals_};
  std::shared_ptr<login_threads> threads_ = std::make_shared<login_threads>();
  session_hooks hooks_;
};

TEST_F(LoginHooksTest, KeepsTheHooksItDoesNotServe) {
  EXPECT_TRUE(hooks_.send_bind);
  EXPECT_FALSE(hooks_.start_push);
  EXPECT_TRUE(hooks_.start_login && hooks_.start_logout && hooks_.query_mobile_state);
}

TEST_F(LoginHooksTest, SignInAsksForThePhoneStateAndSignOffSendsTheSignOut) {
  Mdl::User user;
  user.account = u"13800138000";
  sessions_.set_mobile_active(true);
  sessions_.handle_login("session-1", user);
  // The phone-state query is waited for inside the sign-in.
  EXPECT_EQ(commands(Listener::zrp), std::vector<int>{Zrp::Cmd::PHONE_STATE});

  sessions_.logoff();
  threads_->join_all();
  EXPECT_FALSE(sessions_.is_logged_in());
  EXPECT_EQ(commands(Listener::zrp), (std::vector<int>{Zrp::Cmd::PHONE_STATE, Zrp::Cmd::LOGOUT}));
}

TEST_F(LoginHooksTest, StartLoginSignsInOverTls) {
  Mdl::User user;
  user.account = u"13800138000";
  user.password = u"secret";
  hooks_.start_login(user, sessions_.sign_in_generation());
  threads_->join_all();
  EXPECT_EQ(commands(Listener::tls), std::vector<int>{Zrp::Cmd::LOGIN});
}

}  // namespace
}  // namespace TeCore::Svc

namespace TeCore::Svc {
namespace {

// A restoring sign-in runs on a kept thread and starts the contact refresh,
// which is kept too: keeping a thread from a kept thread must not try to join
// the caller, and join_all waits for both.
TEST(LoginThreadsTest, AKeptThreadKeepsAnother) {
  login_threads threads;
  boost::promise<void> kept, tried;
  boost::shared_future<void> kept_done = kept.get_future().share();
  boost::future<void> tried_done = tried.get_future();
  std::atomic<bool> failed{false}, inner_ran{false};
  threads.add_sign_in(boost::thread([&] {
    kept_done.wait();  // in the list by now
    try {
      threads.add(boost::thread([&] { inner_ran = true; }));
    } catch (...) {
      failed = true;
    }
    tried.set_value();
  }));
  kept.set_value();
  tried_done.wait();
  threads.join_all();
  EXPECT_FALSE(failed);
  EXPECT_TRUE(inner_ran);
}

}  // namespace
}  // namespace TeCore::Svc
