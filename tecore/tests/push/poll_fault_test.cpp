// The push channel through a proxy that spoils a reply while the connection
// stays open: the client notices within a minute (on the driven clock), polls
// again, and gets the pushed message exactly once.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <filesystem>

#include "../transport/socket_options.h"
#include "devservice/service.h"
#include "devservice/session_road.h"
#include "fault_proxy.h"
#include "push_fixture.h"
#include "tecore/push/zrp_poll_client.h"
#include "tecore/session/session_manager.h"
#include "tecore/zrp/replies.h"

namespace {

using namespace push_test;
using Clock = TeCore::Util::Clock;
namespace dev = kilvo::dev;

constexpr char16_t kAccount[] = u"13800000001";
constexpr char kSession[] = "0123456789abcdef0123456789abcdef";
// The channel's pause before each poll and its wait after a failure.
constexpr std::chrono::milliseconds kPause = 1s;

class PollFaultTest : public ::testing::Test {
 protected:
  PollFaultTest() {
    dev::model::Account account;
    account.name = kAccount;
    account.password = u"secret";
    model_->put_account(account);
    model_->set_session(kAccount, kSession);
    dev::ServiceOptions options;
    options.model = model_;
    service_ = std::make_unique<dev::Service>(options);
    road_->serve(*service_);
    session_.set_session_id(kSession);
  }

  std::size_t message_count() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return messages_;
  }

  // The pauses the poll thread asked for so far (the watchdog's limits are
  // never a second long): counted, not looked at last, because the
  // watchdog's thread records its waits in any order with them.
  std::size_t pauses() const {
    const std::vector<Clock::duration> waits = clock_.requested();
    return static_cast<std::size_t>(std::count(waits.begin(), waits.end(), Clock::duration(kPause)));
  }

  // Lets the `nth` pause of the poll thread run out once it was asked for.
  void pass_pause(std::size_t nth) {
    ASSERT_TRUE(eventually([&] { return pauses() >= nth; })) << "waited for pause " << nth;
    clock_.advance(kPause);
  }

  // Runs out each limit `is_limit` accepts, from the wait numbered `seen` on,
  // until the poll fails (its pause after the failure is the `nth`). A limit
  // the watchdog gave up before it ran out (its step ended) is followed by
  // the next step's; after the failure none is asked for until that pause
  // has passed, so no advance here can end the pause early.
  template <class Limit>
  void pass_limits_until_pause(Limit is_limit, std::size_t seen, std::size_t nth) {
    ASSERT_TRUE(eventually([&] {
      if (pauses() >= nth) return true;
      const std::vector<Clock::duration> waits = clock_.requested();
      for (; seen < waits.size(); ++seen) {
        if (!is_limit(waits[seen])) continue;
        clock_.advance(waits[seen]);
        seen = waits.size();
        break;
      }
      return false;
    })) << "waited for the poll to fail";
  }

  std::shared_ptr<dev::model::Model> model_ = std::make_shared<dev::model::Model>();
  std::shared_ptr<dev::SessionRoad> road_ = std::make_shared<dev::SessionRoad>(model_);
  std::unique_ptr<dev::Service> service_;
  TeCore::Util::ManualClock clock_;
  TeCore::Svc::SignalManager signals_;
  TeCore::Svc::session_manager session_{signals_};
  boost::asio::io_context io_;
  boost::mutex mutex_;
  std::size_t messages_ = 0;
};

TEST_F(PollFaultTest, ASpoiledReplyOnAnOpenConnectionIsNoticedWithinAMinuteAndNothingIsLost) {
  struct Case {
    const char* name;
    FaultProxy::Fault fault;
  };
  for (const Case& each : {Case{"bytes that are no reply", FaultProxy::Fault::garble},
                           Case{"ten times the length", FaultProxy::Fault::inflate_length},
                           Case{"reply swallowed", FaultProxy::Fault::swallow}}) {
    SCOPED_TRACE(each.name);
    FaultProxy proxy(service_->zrp_port(), each.fault);
    TeCore::service_settings settings;
    settings.host = "127.0.0.1";
    settings.zrp_port = std::to_string(proxy.port());
    // A connect limit unlike the limits run out below, so that running them
    // out never ends a pause early.
    settings.connect_timeout = 200s;
    TeCore::set_service_settings(settings);
    TeCore::set_proxy_source({});
    {
      boost::lock_guard<boost::mutex> lock(mutex_);
      messages_ = 0;
    }
    zrp_poll_client client(io_, session_, signals_, &clock_);
    client.set_message_sink([this](boost::shared_ptr<TeCore::Zrp::ZRPMsg> message) {
      boost::lock_guard<boost::mutex> lock(mutex_);
      messages_ += dynamic_cast<const TeCore::Zrp::ZRPMsgRecvNotify*>(message.get()) != nullptr;
    });
    const std::size_t polls = service_->request_count();
    const std::size_t first_wait = clock_.requested().size();
    const std::size_t pause = pauses();
    client.start_polling();
    ASSERT_TRUE(service_->wait_for_requests(polls + 1, 60s)) << "waited for the first poll";
    // While the poll is held a peer that has gone is found by keep-alive
    // probes, and a poll sent into a dead path by its data never being
    // acknowledged: either within a minute.
    const std::optional<transport_test::dead_path_options> options = transport_test::socket_to(proxy.port());
    ASSERT_TRUE(options) << "no socket to the proxy";
    EXPECT_TRUE(transport_test::notices_dead_path_within(*options, 60))
        << "keep-alive " << options->keep_alive << ", idle " << options->idle << " s, every "
        << options->interval << " s, " << options->probes << " probes, unacknowledged data "
        << options->unacknowledged_ms << " ms";
    road_->phone(kAccount).receive_sms(u"10086", u"hello");
    ASSERT_TRUE(eventually([&] { return proxy.spoiled(); })) << "waited for the spoiled reply";

    switch (each.fault) {
      case FaultProxy::Fault::garble:
        // Noticed without any time passing.
        break;
      case FaultProxy::Fault::inflate_length:
        // The rest of a begun reply must keep coming: a limit under a minute.
        pass_limits_until_pause([](Clock::duration limit) { return limit > kPause && limit <= 60s; },
                                first_wait, pause + 1);
        break;
      case FaultProxy::Fault::swallow:
        // On loopback nothing goes missing below the proxy: the held poll's
        // own limit ends it.
        pass_limits_until_pause([](Clock::duration limit) { return limit == 310s; }, first_wait, pause + 1);
        break;
    }
    pass_pause(pause + 1);  // the wait after the failure
    ASSERT_TRUE(eventually([&] { return client.failures() == 1; })) << "waited for the failure to count";
    pass_pause(pause + 2);  // the pause before the next poll
    ASSERT_TRUE(eventually([&] { return message_count() == 1; })) << "waited for the message";
    // The next poll acknowledges it: it is not delivered again.
    const std::size_t before = service_->request_count();
    pass_pause(pause + 3);
    ASSERT_TRUE(service_->wait_for_requests(before + 1, 60s)) << "waited for the poll after the message";
    EXPECT_EQ(message_count(), 1u);
    EXPECT_TRUE(eventually([&] { return road_->phone(kAccount).pending() == 0; })) << "acknowledged";
    client.stop_polling();
  }
}

}  // namespace
