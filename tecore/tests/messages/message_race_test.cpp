// A delivery report racing the acceptance of its send; run again under
// ThreadSanitizer.

#include <atomic>
#include <boost/thread/thread.hpp>

#include "send_fixture.h"

namespace messages_test {
namespace {

TEST_F(SendTest, AReportRacingTheAcceptanceIsQueuedAfterIt) {
  auto gate = std::make_shared<kilvo::dev::ReplyGate>();
  // The store holds six messages: the send becomes message 7.
  constexpr unsigned kId = 7;
  // Cmd 4100, transaction 1, 7 body bytes: result 4, a 2-byte 0, id 7.
  std::string accept;
  for (const unsigned byte : {0x04u, 0x10u, 1u, 0u, 0u, 0u, 7u, 0u, 0u, 0u, 4u, 0u, 0u, kId, 0u, 0u, 0u})
    accept.push_back(static_cast<char>(byte));
  kilvo::dev::Reply held = kilvo::dev::Reply::octets(accept);
  held.gate = gate;
  service.push_command_reply(2, held);
  std::atomic<bool> sent{false};
  boost::thread sender([this, &sent] {
    boost::make_shared<MessageService>(signals)->sendMessage(u"x", {u"10086"});
    sent = true;
  });
  ASSERT_TRUE(gate->wait_for_arrivals(1, std::chrono::seconds(60)));
  // The phone's report arrives while the acceptance is still on its way.
  // Reports keep coming until the send has ended; one of them finds the
  // accepted entry (or the last one does), the others find nothing.
  boost::thread reporter([this, &sent] {
    while (!sent) {
      MessageService::on_message_delivered(signals, kId);
      boost::this_thread::yield();
    }
    MessageService::on_message_delivered(signals, kId);
  });
  gate->open();
  sender.join();
  reporter.join();
  const auto seen_now = delivered();
  ASSERT_EQ(seen_now.size(), 3u);
  EXPECT_EQ(seen_now[0].action, TeCore::Svc::MESSAGE_NEW);
  EXPECT_EQ(seen_now[1].message.status, 0);
  EXPECT_EQ(seen_now[1].message.id, static_cast<int>(kId));
  EXPECT_EQ(seen_now[2].message.status, 1);
  EXPECT_EQ(seen_now[2].message.number, u"10086");
}

}  // namespace
}  // namespace messages_test
