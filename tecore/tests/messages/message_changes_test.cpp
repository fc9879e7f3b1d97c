// The changes: the frame each operation sends, what it reports and in which
// order, and what the simulator's store makes of them.

#include "../zrp/test_bytes.h"
#include "message_fixture.h"
#include "tecore/session/actions.h"
#include "tecore/util/utf.h"

namespace messages_test {
namespace {

using kilvo::dev::Reply;
using zrp_test::le;

// A request frame of the test session ("S1", transaction 1).
std::string request_frame(std::uint16_t cmd, const std::string& body, std::uint32_t trans = 1) {
  // The length field counts only the body, not the header or the "S1". Moving message 5 to the
  // trash gives command 23, "S1", transaction 1, length 6, then the six body bytes.
  return le(cmd, 2) + "S1" + le(trans, 4) + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

std::string id_list(const std::vector<std::uint32_t>& ids) {
  // The count takes two bytes and each id four, so {3, 1, 3} becomes 14 bytes. Order and repeats
  // are kept, and an empty list is still two zero bytes, not an empty body.
  std::string body = le(static_cast<std::uint32_t>(ids.size()), 2);
  for (const auto id : ids) body += le(id, 4);
  return body;
}

std::string reply_frame(std::uint16_t cmd, const std::string& body) { return zrp_test::frame(cmd, 1, body); }

class MessageChangeTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    // Signals and callbacks write to the same log, so their relative order can be compared as one
    // list. A signal shows up here when the queue is processed, not when it is emitted.
    for (auto* signal : {&signals.message_changed, &signals.thread_changed}) {
      signal->connect(
          [this](int action, boost::any) { events.push_back("signal " + std::to_string(action)); });
    }
  }

  // A service whose callbacks log into `events`; the success callback also
  // delivers whatever is queued, to show that no signal came before it.
  boost::shared_ptr<MessageService> logging() {
    auto messages = boost::make_shared<MessageService>(signals);
    messages->on_success = [this](boost::any) {
      events.push_back("success");
      signals.processSignals();
    };
    messages->on_failure = [this](boost::any text) {
      // The cast throws unless the service passes exactly a std::u16string, so this callback also
      // pins the type of the failure value.
      events.push_back("failure " + TeCore::utf16_to_utf8(boost::any_cast<std::u16string>(text)));
    };
    return messages;
  }

  // Runs one change on a fresh service object and returns the log it left. The log is cleared
  // first so that cases don't mix, and the queue is drained at the end because some signals would
  // otherwise still be waiting there.
  std::vector<std::string> run(const std::function<void(MessageService&)>& change) {
    events.clear();
    change(*logging());
    signals.processSignals();
    return events;
  }

  std::vector<std::string> events;
};

TEST_F(MessageChangeTest, EveryChangeSendsItsFrameAndReportsInOrder) {
  using strings = std::vector<std::string>;
  const struct {
    const char* what;
    std::function<void(MessageService&)> change;
    // A zero flag byte has to be built as std::string(1, '\0'): the literal "\0" would convert to
    // an empty string and the expected body would be one byte short.
    std::string frame;
    strings events;
  } cases[] = {
      {"delete conversations",
       [](MessageService& m) {
         // The repeated 3 must reach the wire: the service passes the ids on without sorting them
         // or dropping duplicates.
         m.delThreads({3, 1, 3});
       },
       request_frame(18, id_list({3, 1, 3})), strings{"success", "signal 11"}},
      {"delete no conversations", [](MessageService& m) { m.delThreads({}); }, request_frame(18, id_list({})),
       strings{"success", "signal 11"}},
      {"to the trash", [](MessageService& m) { m.removeMessages({5}); }, request_frame(23, id_list({5})),
       strings{"success", "signal 21"}},
      {"spam",
       [](MessageService& m) {
         // The flag byte comes before the id list here, so the body is 1 + 2 + 8 = 11 bytes. The
         // variant by conversation has no such byte, which is why its two cases expect equal
         // frames.
         m.markAsSpam({4, 2}, true);
       },
       request_frame(37, "\x01" + id_list({4, 2})), strings{"success"}},
      {"not spam", [](MessageService& m) { m.markAsSpam({4}, false); },
       request_frame(37, std::string(1, '\0') + id_list({4})), strings{"success"}},
      {"spam by conversation", [](MessageService& m) { m.markAsSpamByThread({2}, true); },
       request_frame(38, id_list({2})), strings{"success"}},
      {"not spam by conversation, the same body", [](MessageService& m) { m.markAsSpamByThread({2}, false); },
       request_frame(38, id_list({2})), strings{"success"}},
      {"delete for good",
       [](MessageService& m) {
         m.deleteMessages({7, 8});
       },
       request_frame(30, id_list({7, 8})), strings{"success"}},
      {"restore", [](MessageService& m) { m.restoreMessages({7}); }, request_frame(34, id_list({7})),
       strings{"success"}},
      {"empty the trash", [](MessageService& m) { m.clear_trash(); }, request_frame(31, "", 0),
       strings{"success"}},
      {"mark read", [](MessageService& m) { m.MarkThreadAsRead(9); }, request_frame(22, le(9, 4)), strings{}},
      {"upload", [](MessageService& m) { m.SendLoadMsgsReq(true); }, request_frame(13, "\x01"), strings{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, requests[0] below would still be the first case's frame.
    service.clear_requests();
    EXPECT_EQ(run(c.change), c.events);
    const auto requests = service.requests();
    // Exactly one request also shows that the change triggers no reload of its own. It is an
    // assertion because the lines below index the first element.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/zrp/msg/");
    EXPECT_EQ(requests[0].listener, kilvo::dev::Listener::zrp);
    EXPECT_EQ(requests[0].body, c.frame);
  }
}

// A refused connection must give the network text and nothing more. The signals 21 and 11 that
// follow a successful removal are missing here, so they depend on success, and marking as read
// stays silent even when it fails.
TEST_F(MessageChangeTest, AFailedExchangeReportsOnlyTheFailure) {
  service.set_refusing(kilvo::dev::Listener::zrp, true);
  EXPECT_EQ(run([](MessageService& m) { m.removeMessages({1}); }),
            std::vector<std::string>{"failure 网络错误"});
  EXPECT_EQ(run([](MessageService& m) { m.delThreads({1}); }), std::vector<std::string>{"failure 网络错误"});
  EXPECT_EQ(run([](MessageService& m) { m.clear_trash(); }), std::vector<std::string>{"failure 网络错误"});
  EXPECT_TRUE(run([](MessageService& m) { m.MarkThreadAsRead(1); }).empty());
}

TEST_F(MessageChangeTest, RepliesAreNotReadExceptByEmptyingTheTrash) {
  // The reply carries result 5, yet deleting still reports success: for this command a completed
  // exchange is enough.
  service.set_command_reply(30, Reply::octets(reply_frame(4096, "\x05")));
  EXPECT_EQ(run([](MessageService& m) { m.deleteMessages({1}); }), std::vector<std::string>{"success"});
  // Emptying the trash succeeds only for a whole frame with command 4096 and result 0. Command
  // 4100 fails although its body is all zeros, and the cut frame stops after six bytes, before the
  // length field. These failures use the unknown-error text, not the network one.
  const struct {
    const char* what;
    Reply reply;
    std::vector<std::string> events;
  } cases[] = {
      {"result 0", Reply::octets(reply_frame(4096, std::string(1, '\0'))), {"success"}},
      {"result 1", Reply::octets(reply_frame(4096, "\x01")), {"failure 未知错误"}},
      {"another command", Reply::octets(reply_frame(4100, std::string(7, '\0'))), {"failure 未知错误"}},
      {"no frame", Reply::octets(""), {"failure 未知错误"}},
      {"a cut frame", Reply::octets(reply_frame(4096, "").substr(0, 6)), {"failure 未知错误"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    service.push_command_reply(31, c.reply);
    EXPECT_EQ(run([](MessageService& m) { m.clear_trash(); }), c.events);
  }
}

TEST_F(MessageChangeTest, AsyncChangesReportOnTheirThreads) {
  auto messages = logging();
  // Replaced before the thread starts, since the thread calls it. This version logs the size of
  // the id vector it receives and leaves the signal queue alone.
  messages->on_success = [this](boost::any value) {
    events.push_back("success " + std::to_string(boost::any_cast<std::vector<int>>(value).size()));
  };
  // The join makes it valid to read `events` afterwards without a lock; signal 21 is then
  // delivered on the test's own thread.
  messages->removeMessagesAsync({1, 2}).join();
  signals.processSignals();
  EXPECT_EQ(events, (std::vector<std::string>{"success 2", "signal 21"}));
}

}  // namespace
}  // namespace messages_test
