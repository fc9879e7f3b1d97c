// Sign-in through the real TLS road of the simulator (its session road over
// the test CA) with passwords of every length the sign-in page lets through:
// the right one signs in, a wrong one of the same length is refused as a
// wrong password, never as a network failure.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "../push/road_service.h"
#include "tecore/services/login_service.h"
#include "tecore/transport/transport_hooks.h"

namespace TeCore::Svc {
namespace {

using namespace std::chrono_literals;
namespace dev = kilvo::dev;

constexpr char16_t kAccount[] = u"13800000001";

// `length` units cycled from `alphabet`.
std::u16string password_of(std::u16string_view alphabet, std::size_t length) {
  std::u16string password;
  for (std::size_t i = 0; i < length; ++i) password.push_back(alphabet[i % alphabet.size()]);
  return password;
}

class PasswordLengthTest : public ::testing::Test {
 protected:
  PasswordLengthTest() {
    service_ = start_road_service(pki_, model_, *road_, {}, "localhost");
    set_proxy_source({});

    // Only the sign-in itself is under test: the session start after it
    // binds and starts nothing.
    session_hooks hooks;
    hooks.send_bind = [](unsigned) -> std::optional<Zrp::ZRPBindResponse> { return Zrp::ZRPBindResponse(); };
    sessions_.set_hooks(hooks);
    signals_.session_changed.connect([this](int action, const boost::any& value) {
      if (action == LOGIN_FAILED)
        failures_.push_back(boost::any_cast<SignalManager::LOGIN_FAILURE_REASON>(value));
    });
  }
  ~PasswordLengthTest() override { sessions_.shutdown(); }

  // Signs in and says how it ended: "signed in", or the failure reason.
  std::string sign_in(const std::u16string& password) {
    failures_.clear();
    Mdl::User user;
    user.account = kAccount;
    user.password = password;
    boost::make_shared<LoginService>(sessions_, signals_)->login(user, true);
    signals_.processSignals();
    if (sessions_.is_logged_in()) {
      sessions_.handle_logout(true);
      signals_.processSignals();
      return "signed in";
    }
    if (failures_.size() != 1) return "no single failure";
    switch (failures_[0]) {
      case SignalManager::LOGIN_BAD_CREDENTIALS:
        return "bad credentials";
      case SignalManager::LOGIN_NETWORK_ERROR:
        return "network error";
      default:
        return "other failure";
    }
  }

  dev::testing::TestPki pki_;
  std::shared_ptr<dev::model::Model> model_ = std::make_shared<dev::model::Model>();
  std::shared_ptr<dev::SessionRoad> road_ = std::make_shared<dev::SessionRoad>(model_);
  std::unique_ptr<dev::Service> service_;
  SignalManager signals_;
  session_manager sessions_{signals_};
  std::vector<SignalManager::LOGIN_FAILURE_REASON> failures_;
};

TEST_F(PasswordLengthTest, RightAndWrongPasswordsOfEveryLengthAreAnsweredAsSuch) {
  const std::vector<std::pair<const char*, std::u16string>> alphabets = {
      {"ASCII", u"abcdefghijklmnopqrstuvwxyz-0123456789"},
      {"CJK", u"密码错误的用户名或遇到未知网络"},
  };
  for (const auto& [name, alphabet] : alphabets) {
    for (std::size_t length = 1; length <= 64; ++length) {
      SCOPED_TRACE(std::string(name) + " password of " + std::to_string(length) + " units");
      const std::u16string right = password_of(alphabet, length);
      std::u16string wrong = right;
      wrong.back() = wrong.back() == alphabet[0] ? alphabet[1] : alphabet[0];
      dev::model::Account account;
      account.name = kAccount;
      account.password = right;
      account.user_id = 7;
      model_->put_account(account);
      EXPECT_EQ(sign_in(wrong), "bad credentials");
      EXPECT_EQ(sign_in(right), "signed in");
    }
  }
}

}  // namespace
}  // namespace TeCore::Svc
