// A pushed body announced beyond the bound fails the poll at once, before a
// buffer for it exists (this program counts allocations, so it stays out of
// the ThreadSanitizer pass).

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "../zrp/alloc_probe.h"
#include "push_fixture.h"
#include "tecore/push/zrp_poll_client.h"
#include "tecore/session/session_manager.h"

namespace {

using namespace push_test;

TEST(PollAllocation, ABodyAnnouncedBeyondTheBoundFailsUnread) {
  kilvo::dev::Service service;
  use_service(service);
  RecordingClock clock(0.001);
  TeCore::Svc::SignalManager signals;
  TeCore::Svc::session_manager session(signals, &clock);
  boost::asio::io_context io;
  zrp_poll_client client(io, session, signals, &clock);
  // One byte over the bound is announced and nothing follows: a client that
  // tried to read the body would wait out the step limit instead.
  kilvo::dev::Reply claim = kilvo::dev::Reply::octets("");
  claim.framing = kilvo::dev::Framing::to_close;
  claim.headers = {{"Content-Length", std::to_string((1 << 20) + 1)}};
  service.push_command_reply(3, claim);
  kilvo::dev::Reply hold;
  hold.delivery = kilvo::dev::Delivery::never_answer;
  service.set_command_reply(3, hold);
  std::size_t largest = 0;
  {
    zrp_test::AllocProbe probe;
    client.start_polling();
    ASSERT_TRUE(eventually([&] { return client.failures() == 1; }, 60s));
    largest = probe.largest();
  }
  client.stop_polling();
  EXPECT_LT(largest, std::size_t{1} << 20);
  EXPECT_GT(largest, 0u);  // the probe was counting
}

}  // namespace
