// Sending SMS: the request, every outcome with its signals and callbacks, the
// pending-send table and the phone's reports.

#include <set>

#include "../zrp/test_bytes.h"
#include "send_fixture.h"
#include "tecore/lifecycle/process_objects.h"
#include "tecore/util/clock.h"
#include "tecore/util/date_time_util.h"

namespace messages_test {
namespace {

using kilvo::dev::Reply;
using zrp_test::le;

// Builds by hand the bytes a send should put on the wire, so that a change in the service's
// encoding shows up as a mismatch. The body comes first because its length stands in the header in
// front of it. Within the body the count of numbers precedes the numbers themselves: a send to two
// numbers carries a 2 and then two strings.
std::string send_frame(std::uint32_t reserved, int mode, const std::u16string& text,
                       const std::vector<std::u16string>& numbers) {
  std::string body = le(reserved, 4) + le(static_cast<std::uint32_t>(mode), 1) + zrp_test::s16(text) +
                     le(static_cast<std::uint32_t>(numbers.size()), 2);
  for (const auto& number : numbers) body += zrp_test::s16(number);
  return le(2, 2) + "S1" + le(1, 4) + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// The 1 passed to every reply is the same value that send_frame() puts after "S1" in the request.
std::string reply_frame(std::uint16_t cmd, const std::string& body) { return zrp_test::frame(cmd, 1, body); }

// Pins the wall clock so that message times can be compared exactly. The public helpers are there
// for the scripts in outcomes(), which are free lambdas and could not reach protected members.
class MessageSendTest : public SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    TeCore::DateTimeUtil::setNowSource([] { return std::int64_t{1700000000}; });
  }
  void TearDown() override {
    // The time source is set through a static function and outlives the fixture, so it has to be
    // taken back or later tests in the process would still read 1700000000.
    TeCore::DateTimeUtil::setNowSource(nullptr);
    SendTest::TearDown();
  }

 public:
  kilvo::dev::Service& simulator() { return service; }
  // Sets how the simulator treats alice's next sends. A result of 4 is acceptance, while 1 and 7
  // both end as failed sends; with answer false no reply comes at all. The setting lasts until it
  // is changed, so tests that loop over cases call script_sends(4) to return to normal, which also
  // turns answers on again through the default argument.
  void script_sends(int result, bool answer = true) {
    service.model().change(u"alice", [&](model::Account& account) {
      account.send_result = result;
      account.answer_sends = answer;
    });
  }
};

TEST_F(MessageSendTest, BothFormsSendTheirFrame) {
  Message message;
  message.body = u"hi 👋";
  message.number = u"+86 139";
  message.type = 3;
  message.reserved = 77;
  // The single-message form passes the message's own type and reserved value into the frame, here
  // 3 and 77. The text form has neither and sends 0 for both.
  boost::make_shared<MessageService>(signals)->sendMessage(message);
  boost::make_shared<MessageService>(signals)->sendMessage(u"all", {u"10086", u"13800000002"});
  const auto requests = service.requests();
  std::vector<std::string> frames;
  for (const auto& request : requests) {
    // Requests to other paths are left out, so only the two sends are compared, in the order they
    // were made.
    if (request.path == "/zrp/msg/") frames.push_back(request.body);
  }
  EXPECT_EQ(frames, (std::vector<std::string>{send_frame(77, 3, u"hi 👋", {u"+86 139"}),
                                              send_frame(0, 0, u"all", {u"10086", u"13800000002"})}));
  EXPECT_EQ(message.direction, 1);  // the caller's message was prepared before sending
  EXPECT_TRUE(message.read);
  EXPECT_EQ(message.time, 1700000000);
  EXPECT_EQ(message.id, 0);  // the outcome went to a copy
}

// One way a send can end: the script prepares the simulator, and the remaining fields say what the
// status signal must then hold. Both table-driven tests share these rows, so a new row is checked
// for a single message, for a text to one number and for a text to two.
struct outcome_case {
  const char* what;
  std::function<void(MessageSendTest&)> script;
  int status;  // -1: no signal 23
  // Expected only for a message sent with type 5: a 5 here means the caller's type survives into
  // the report, a 0 that it does not. A text to numbers reports type 0 in every case.
  int type;
  // True where the report carries a nonzero id, which for a send to one number is also its key in
  // the pending table.
  bool with_id;
};

std::vector<outcome_case> outcomes() {
  return {
      {"accepted", [](MessageSendTest& t) { t.script_sends(4); }, 0, 0, true},
      {"refused", [](MessageSendTest& t) { t.script_sends(1); }, 2, 5, false},
      {"no reply", [](MessageSendTest& t) { t.script_sends(4, false); }, 2, 5, false},
      {"unreadable reply",
       [](MessageSendTest& t) {
         // The body has the accepting result 4 but stops there, without the bytes that follow it
         // in a full reply such as the one built in TwoAcceptedSendsWithOneIdKeepTheFirstNumber. A
         // result code alone must not count as acceptance.
         t.simulator().push_command_reply(2, Reply::octets(reply_frame(4100, "\x04")));
       },
       2, 5, false},
      {"reply of another class",
       [](MessageSendTest& t) {
         // The length is spelled out because a plain "\0" literal would convert to an empty
         // string, leaving the reply with no body byte.
         t.simulator().push_command_reply(2, Reply::octets(reply_frame(4096, std::string(1, '\0'))));
       },
       2, 5, false},
      {"another result code", [](MessageSendTest& t) { t.script_sends(7); }, 2, 5, false},
      {"network failure",
       [](MessageSendTest& t) { t.simulator().set_refusing(kilvo::dev::Listener::zrp, true); }, 3, 0, false},
  };
}

TEST_F(MessageSendTest, EveryOutcomeOfASendToOneNumber) {
  for (const outcome_case& c : outcomes()) {
    SCOPED_TRACE(c.what);
    // An accepted case leaves its entry in the table, which would spoil the size check of the next
    // case.
    clear_pending();
    c.script(*this);
    Message message;
    message.body = u"x";
    message.number = u"13800000002";
    // Any nonzero type would do: it lets the report show whether the type was kept or set to 0.
    message.type = 5;
    boost::make_shared<MessageService>(signals)->sendMessage(message);
    const auto signals_seen = delivered();
    ASSERT_EQ(signals_seen.size(), c.status < 0 ? 1u : 2u);
    EXPECT_EQ(signals_seen[0].action, TeCore::Svc::MESSAGE_NEW);
    EXPECT_EQ(signals_seen[0].message.status, Message::STATUS_SENDING);
    EXPECT_EQ(signals_seen[0].message.number, u"13800000002");
    // The token is given before the outcome is known, since the first signal already carries it.
    // The id cannot play this part, because it stays 0 when a send fails.
    EXPECT_NE(signals_seen[0].message.send_token, 0u);
    if (c.status >= 0) {
      const Message& reported = signals_seen[1].message;
      EXPECT_EQ(reported.send_token, signals_seen[0].message.send_token);
      EXPECT_EQ(signals_seen[1].action, TeCore::Svc::MESSAGE_STATUS);
      EXPECT_EQ(reported.status, c.status);
      EXPECT_EQ(reported.type, c.type);
      EXPECT_EQ(reported.number, u"13800000002");
      EXPECT_EQ(reported.id != 0, c.with_id);
      EXPECT_EQ(pending().count(static_cast<unsigned>(reported.id)), c.with_id ? 1u : 0u);
    }
    // Together with the lookup by id above, this shows that the accepted send is the table's sole
    // entry and that a failed one leaves nothing behind.
    EXPECT_EQ(pending().size(), c.with_id ? 1u : 0u);
    // Undoes whatever the script did: a refused listener, a queued reply or a changed account
    // would otherwise decide the next case as well.
    service.set_refusing(kilvo::dev::Listener::zrp, false);
    service.clear_replies();
    script_sends(4);
  }
}

TEST_F(MessageSendTest, EveryOutcomeOfATextToNumbers) {
  for (const bool one : {true, false}) {
    for (const outcome_case& c : outcomes()) {
      SCOPED_TRACE(std::string(c.what) + (one ? ", one number" : ", two numbers"));
      clear_pending();
      c.script(*this);
      std::vector<std::string> calls;
      auto messages = boost::make_shared<MessageService>(signals);
      // The callback's value must be exactly an unsigned, as any_cast throws for any other type, a
      // signed int included.
      messages->on_success = [&](boost::any id) {
        calls.push_back(std::to_string(boost::any_cast<unsigned>(id)));
      };
      messages->on_failure = [&](boost::any) { calls.push_back("failure"); };
      std::vector<std::u16string> numbers{u"10086"};
      if (!one) numbers.push_back(u"13800000002");
      messages->sendMessage(u"text", numbers);
      // Every number is announced, then every number reported, each signal
      // naming its number so that its conversation shows it.
      const auto signals_seen = delivered();
      const std::size_t n = numbers.size();
      // Two numbers give four signals: new, new, status, status. The report for number i is
      // therefore found at n + i.
      ASSERT_EQ(signals_seen.size(), c.status < 0 ? n : 2 * n);
      std::set<std::uint64_t> marks;
      unsigned id = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const Message& announced = signals_seen[i].message;
        EXPECT_EQ(signals_seen[i].action, TeCore::Svc::MESSAGE_NEW);
        EXPECT_EQ(announced.number, numbers[i]);
        EXPECT_EQ(announced.body, u"text");
        EXPECT_EQ(announced.direction, 1);
        EXPECT_EQ(announced.time, 1700000000);
        EXPECT_NE(announced.send_token, 0u);
        marks.insert(announced.send_token);
        if (c.status < 0) continue;
        const Message& reported = signals_seen[n + i].message;
        EXPECT_EQ(signals_seen[n + i].action, TeCore::Svc::MESSAGE_STATUS);
        EXPECT_EQ(reported.status, c.status);
        EXPECT_EQ(reported.type, 0);
        EXPECT_EQ(reported.number, numbers[i]);
        EXPECT_EQ(reported.send_token, announced.send_token);
        EXPECT_EQ(reported.id != 0, c.with_id);
        // After the loop this holds the id from the last report, or 0 if the send failed.
        id = static_cast<unsigned>(reported.id);
      }
      EXPECT_EQ(marks.size(), n);  // each copy is a message of its own
      // The success callback runs once per call, not once per number, and it runs for failed sends
      // too: a refused text yields the single entry "0". Callers learn of a failure from the
      // status signals, not from on_failure.
      EXPECT_EQ(calls, std::vector<std::string>{std::to_string(id)});
      // Only a text to a single number enters the pending table. With two numbers the table stays
      // empty even when the send is accepted.
      EXPECT_EQ(pending().size(), one && c.with_id ? 1u : 0u);
      service.set_refusing(kilvo::dev::Listener::zrp, false);
      service.clear_replies();
      script_sends(4);
    }
  }
}

TEST_F(MessageSendTest, EachSendKeepsItsOwnMarkThroughItsReports) {
  // Two sends of one text to one number, the second refused: only the mark
  // tells their reports apart. A caller's own mark is kept.
  Message first;
  first.body = u"same";
  first.number = u"10086";
  // Copied before the first send, because sending writes a token into the caller's message and a
  // later copy would carry it along.
  Message second = first;
  second.send_token = 0xFEEDu;
  boost::make_shared<MessageService>(signals)->sendMessage(first);
  // Changes the account between the two sends. The signals of the first are already queued, so one
  // delivered() call later returns all four in order: new and accepted, then new and failed.
  script_sends(1);
  boost::make_shared<MessageService>(signals)->sendMessage(second);
  const auto signals_seen = delivered();
  ASSERT_EQ(signals_seen.size(), 4u);
  const std::uint64_t first_token = signals_seen[0].message.send_token;
  EXPECT_NE(first_token, 0u);
  EXPECT_NE(first_token, 0xFEEDu);
  EXPECT_EQ(signals_seen[1].message.send_token, first_token);
  EXPECT_EQ(signals_seen[1].message.status, Message::STATUS_ACCEPTED);
  EXPECT_EQ(signals_seen[2].message.send_token, 0xFEEDu);
  EXPECT_EQ(signals_seen[3].message.send_token, 0xFEEDu);
  EXPECT_EQ(signals_seen[3].message.status, Message::STATUS_FAILED);
  EXPECT_EQ(first.send_token, first_token);  // the caller's message learns its mark
}

// With an empty list the call does nothing visible: no request, no signal and, unlike a failed
// send, no success callback either.
TEST_F(MessageSendTest, NoNumbersSendNothing) {
  int calls = 0;
  auto messages = boost::make_shared<MessageService>(signals);
  messages->on_success = [&](boost::any) { ++calls; };
  messages->sendMessage(u"text", {});
  EXPECT_TRUE(delivered().empty());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(MessageSendTest, ThePhonesReportsFollowTheTable) {
  {
    // The block ends the lock before the table is used again; pending() takes the same mutex,
    // which is not recursive.
    boost::lock_guard<boost::mutex> lock(TeCore::Svc::pending_sends_mutex);
    TeCore::Svc::pending_sends = {{10, u"a"}, {11, u"b"}, {12, u"c"}, {13, u""}};
  }
  MessageService::on_message_delivered(signals, 10);
  MessageService::on_message_delivered(signals, 10);  // already reported
  // Worked through in order: 13 is removed silently, 11 is reported, the unknown 99 ends the pass,
  // and 12 is never reached.
  MessageService::on_messages_returned(signals, {13, 11, 99, 12});
  const auto seen_now = delivered();
  ASSERT_EQ(seen_now.size(), 2u);
  // Comparing the whole message shows that a delivery report fills in nothing beyond id, status,
  // type and number; the text is not part of it.
  EXPECT_EQ(seen_now[0].message, [] {
    Message m;
    m.id = 10;
    m.status = 1;
    m.type = 0;
    m.number = u"a";
    return m;
  }());
  EXPECT_EQ(seen_now[1].message.id, 11);
  EXPECT_EQ(seen_now[1].message.status, 2);
  EXPECT_EQ(seen_now[1].message.number, u"b");
  // 13 held an empty number: taken, not reported; 12 came after the unknown 99.
  EXPECT_EQ(pending(), (std::map<unsigned, std::u16string>{{12, u"c"}}));
}

TEST_F(MessageSendTest, AnAcceptedSendThenItsDeliveryReport) {
  Message message;
  message.body = u"x";
  message.number = u"13800000002";
  boost::make_shared<MessageService>(signals)->sendMessage(message);
  const auto accepted = delivered();
  ASSERT_EQ(accepted.size(), 2u);
  // The id is first known in the second signal, the status report; the phone's later report refers
  // to the send by it.
  const auto id = static_cast<unsigned>(accepted[1].message.id);
  MessageService::on_message_delivered(signals, id);
  const auto report = delivered();
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].message.status, 1);
  EXPECT_EQ(report[0].message.number, u"13800000002");
  EXPECT_TRUE(pending().empty());
}

TEST_F(MessageSendTest, TwoAcceptedSendsWithOneIdKeepTheFirstNumber) {
  for (const char16_t* number : {u"111", u"222"}) {
    // Queued just before each send so that both replies carry the id 500, which the simulator's
    // own answers need not do.
    service.push_command_reply(2, Reply::octets(reply_frame(4100, "\x04" + le(0, 2) + le(500, 4))));
    boost::make_shared<MessageService>(signals)->sendMessage(u"x", {number});
  }
  // The second send does not overwrite the entry, so a report for 500 would be credited to 111.
  EXPECT_EQ(pending(), (std::map<unsigned, std::u16string>{{500, u"111"}}));
}

TEST_F(MessageSendTest, TheContactsStatisticsCountEveryAttempt) {
  // Both attempts fail at the network, yet the contact's entry still carries the time of the send.
  service.set_refusing(kilvo::dev::Listener::zrp, true);
  Message message;
  message.number = u"+8613800000002";
  boost::make_shared<MessageService>(signals)->sendMessage(message);
  boost::make_shared<MessageService>(signals)->sendMessage(message);
  std::map<int, TeCore::Mdl::contact_status> statistics;
  MessageService().get_contact_status(statistics);
  EXPECT_EQ(statistics.at(2), (TeCore::Mdl::contact_status{2, 1700000000, 0}));
}

// An accepted send the phone never reports leaves the table after the
// lifetime on the core clock, and every entry goes when the session ends.
TEST_F(MessageSendTest, PendingSendsAreBoundedAndEndWithTheSession) {
  TeCore::Util::ManualClock clock;
  // Expiry follows this clock, while message times keep coming from the source fixed in SetUp(),
  // so advancing it leaves them alone.
  TeCore::Util::set_core_clock(&clock);
  const auto send_to = [&](const char16_t* number) {
    Message message;
    message.body = u"x";
    message.number = number;
    boost::make_shared<MessageService>(signals)->sendMessage(message);
  };
  send_to(u"111");
  const auto first = static_cast<unsigned>(delivered().at(1).message.id);
  // Stops one second short of the lifetime: the first entry must still be there when the second
  // send adds its own.
  clock.advance(TeCore::Svc::kPendingSendLifetime - std::chrono::seconds(1));
  send_to(u"222");
  ASSERT_EQ(pending().size(), 2u);
  // The first entry is now exactly as old as the lifetime, which already counts as expired, and
  // the second is one second old. That is why one entry remains below.
  clock.advance(std::chrono::seconds(1));
  MessageService::on_message_delivered(signals, first);  // too late: forgotten
  delivered();
  EXPECT_EQ(pending().size(), 1u);
  EXPECT_TRUE(delivered().empty());

  // The process-wide session manager ends the session: nothing stays.
  TeCore::Svc::_session_mgr.handle_logout(true);
  // The entry for 222 was far from expiring, so it is the logout that removed it.
  EXPECT_TRUE(pending().empty());
  TeCore::Util::set_core_clock(nullptr);
}

// The program builds its services with the default constructor: their
// signals reach the process-wide queue the GUI listens to.
TEST_F(MessageSendTest, DefaultBuiltServicesRaiseOnTheProcessWideQueue) {
  std::vector<int> raised;
  // The signal object outlives the test and the handler refers to a local vector, so the
  // connection must end with the scope.
  const boost::signals2::scoped_connection connection = TeCore::Svc::_signal_mgr.message_changed.connect(
      [&](int action, boost::any) { raised.push_back(action); });
  // Flushes whatever earlier tests left in the shared queue; the clear that follows drops it from
  // the record.
  TeCore::Svc::_signal_mgr.processSignals();
  raised.clear();
  Message message;
  message.body = u"x";
  message.number = u"13800000002";
  boost::make_shared<MessageService>()->sendMessage(message);
  TeCore::Svc::_signal_mgr.processSignals();
  EXPECT_EQ(raised, (std::vector<int>{TeCore::Svc::MESSAGE_NEW, TeCore::Svc::MESSAGE_STATUS}));
}

}  // namespace
}  // namespace messages_test
