// The control port of a running simulator, through its real listener: what
// a person or a desktop test asks reaches the phone, the account's data and
// the demo phone's deliveries.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devservice/control_client.h"
#include "devservice/control_listener.h"
#include "devservice/demo_phone.h"
#include "devservice/phone_control.h"
#include "devservice/session_road.h"

namespace kilvo::dev {
namespace {

using namespace std::chrono_literals;

const std::u16string kAccount = u"13800000000";

// Polls `condition` until it holds or a deadline a loaded machine meets passes.
bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class DevServiceControl : public ::testing::Test {
 protected:
  DevServiceControl() {
    model::Account account;
    account.name = kAccount;
    account.password = u"demo";
    model_->put_account(account);
  }

  // The control port serving `demo` (null: the phone alone).
  void listen(DemoPhone* demo) {
    control_ = std::make_shared<PhoneControl>(road_->phone(kAccount), demo);
    listener_ = std::make_unique<ControlListener>(
        "127.0.0.1", 0,
        [control = control_](const std::vector<std::string>& command) { return control->run(command); });
  }
  std::string ctl(const std::vector<std::string>& command) {
    return send_control_command("127.0.0.1", listener_->port(), command);
  }
  model::Account account() const { return *model_->account(kAccount); }
  // An outgoing message as a send stores it: not yet delivered.
  std::int32_t store_send() {
    model::StoredMessage message;
    message.number = u"10086";
    message.body = u"on my way";
    message.direction = 1;
    message.status = 0;
    std::int32_t id = 0;
    model_->change(kAccount, [&](model::Account& found) { id = found.messages.put(message); });
    return id;
  }
  int status_of(std::int32_t id) const { return account().messages.message(id)->status; }

  std::shared_ptr<model::Model> model_ = std::make_shared<model::Model>();
  std::shared_ptr<SessionRoad> road_ = std::make_shared<SessionRoad>(model_);
  std::shared_ptr<PhoneControl> control_;
  std::unique_ptr<ControlListener> listener_;
};

TEST_F(DevServiceControl, DrivesThePhoneAndTheAccount) {
  listen(nullptr);
  Phone& phone = road_->phone(kAccount);
  EXPECT_EQ(ctl({"push-sms", "10086", "see", "you"}).rfind("ok ", 0), 0u);
  EXPECT_EQ(ctl({"push-sms", "--spam", "95000888", "中奖了"}).rfind("ok ", 0), 0u);
  std::vector<std::pair<std::u16string, bool>> received;
  const model::Account stored = account();
  for (const auto& [id, message] : stored.messages.messages())
    received.emplace_back(message.body, message.spam);
  EXPECT_EQ(received, (std::vector<std::pair<std::u16string, bool>>{{u"see you", false}, {u"中奖了", true}}));

  EXPECT_EQ(ctl({"offline"}), "ok");
  EXPECT_FALSE(phone.online());
  EXPECT_EQ(ctl({"online"}), "ok");
  EXPECT_TRUE(phone.online());
  EXPECT_EQ(ctl({"refuse-sends", "on"}), "ok");
  EXPECT_EQ(account().send_result, 1);
  EXPECT_EQ(ctl({"refuse-sends", "off"}), "ok");
  EXPECT_EQ(account().send_result, 4);
  const std::size_t before = phone.pending();
  for (const std::vector<std::string>& pushing :
       std::vector<std::vector<std::string>>{{"status", "120", "60"},
                                             {"sync", "messages", "3", "7"},
                                             {"sync", "contacts", "10", "0"},
                                             {"signed-in-elsewhere"}})
    EXPECT_EQ(ctl(pushing), "ok") << pushing[0];
  EXPECT_EQ(phone.pending(), before + 4);

  // Wrong commands are refused with the reason and change nothing.
  for (const std::vector<std::string>& wrong :
       std::vector<std::vector<std::string>>{{},
                                             {"reboot"},
                                             {"push-sms", "10086"},
                                             {"status", "80"},
                                             {"status", "x", "1"},
                                             {"sync", "calls", "1", "2"},
                                             {"refuse-sends", "maybe"},
                                             {"hold-sends"},
                                             {"fail-sends", "2"}})
    EXPECT_EQ(ctl(wrong).rfind("error: ", 0), 0u) << (wrong.empty() ? "" : wrong[0]);
  EXPECT_EQ(phone.pending(), before + 4);
  EXPECT_EQ(account().messages.messages().size(), 2u);
}

TEST_F(DevServiceControl, HeldSendsWaitForTheReleaseAndFailWhenAsked) {
  DemoPhoneOptions options;
  options.message_gap_min = options.message_gap_max = 1h;
  options.status_period = 1h;
  options.send_delay_min = options.send_delay_max = 0ms;
  options.tick = 5ms;
  options.send_fails_one_in = 0;
  DemoPhone demo(*road_, *model_, kAccount, options);
  listen(&demo);
  struct Case {
    const char* name;
    bool fail;
    int delivered_status;
  };
  for (const Case& c : {Case{"delivered", false, 1}, Case{"failed", true, 2}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ctl({"hold-sends"}), "ok");
    if (c.fail) {
      ASSERT_EQ(ctl({"fail-sends", "1"}), "ok");
    }
    const std::int32_t id = store_send();
    ASSERT_TRUE(eventually([&] { return demo.held_sends() == 1; }))
        << "waited for the phone to hold the send";
    EXPECT_EQ(status_of(id), 0);
    EXPECT_EQ(ctl({"release-sends"}), "ok 1");
    ASSERT_TRUE(eventually([&] { return status_of(id) != 0; })) << "waited for the released send's delivery";
    EXPECT_EQ(status_of(id), c.delivered_status);
  }
  // Not held any more, and the asked failure was used up: the next send is delivered.
  const std::int32_t id = store_send();
  ASSERT_TRUE(eventually([&] { return status_of(id) != 0; })) << "waited for an unheld send's delivery";
  EXPECT_EQ(status_of(id), 1);
}

// The demo phone's own reports (status, messages, deliveries) would tell the
// program the phone is back: while its client is stopped it makes none, and
// "offline" holds until "online".
TEST_F(DevServiceControl, OfflineHoldsAgainstTheDemoPhonesOwnReports) {
  DemoPhoneOptions options;
  options.status_period = 1ms;
  options.message_gap_min = options.message_gap_max = 1ms;
  options.send_delay_min = options.send_delay_max = 0ms;
  options.tick = 5ms;
  DemoPhone demo(*road_, *model_, kAccount, options);
  listen(&demo);
  Phone& phone = road_->phone(kAccount);
  ASSERT_EQ(ctl({"offline"}), "ok");
  const std::size_t offline = phone.pending();
  const std::size_t messages = account().messages.messages().size();
  // A send stored after "offline" and taken up by the phone shows that it
  // looked at the account (and would have reported) since.
  ASSERT_EQ(ctl({"hold-sends"}), "ok");
  store_send();
  ASSERT_TRUE(eventually([&] { return demo.held_sends() == 1; })) << "waited for the phone to see the send";
  EXPECT_FALSE(phone.online());
  EXPECT_EQ(phone.pending(), offline) << "the stopped phone pushed a report";
  EXPECT_EQ(account().messages.messages().size(), messages + 1) << "only the send: nothing was received";

  ASSERT_EQ(ctl({"online"}), "ok");
  EXPECT_TRUE(eventually([&] { return phone.pending() > offline + 2; }))
      << "waited for the reports to resume";
}

}  // namespace
}  // namespace kilvo::dev
