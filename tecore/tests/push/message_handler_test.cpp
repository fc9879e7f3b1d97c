// The dispatch table of pushed messages: one row per Cmd, read from wire
// bytes, with the signal it raises (payload checked by its exact type), the
// "then online" effect and the state it changes.

#include "tecore/push/message_handler.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <optional>
#include <sstream>

#include "push_fixture.h"
#include "tecore/push/push_dispatcher.h"
#include "tecore/session/action_payloads.h"
#include "tecore/util/date_time_util.h"
#include "tecore/zrp/binary_parser.h"

namespace {

using namespace push_test;
using TeCore::Svc::session_manager;
namespace Svc = TeCore::Svc;

// One pushed frame and its complete effect. The test compares the number of signals and the list
// of hooks exactly, so an effect a row does not list must not occur. An empty `raises` only means
// no signal of the row's own: BIND_ONLINE can still follow when `online` is set.
struct DispatchRow {
  const char* name;
  std::string frame;
  std::optional<Svc::ACTION> raises;  // the row's own signal, checked by payload type
  bool online;                        // MOBILE_BIND_CHANGED with BIND_ONLINE follows
  std::vector<std::string> hooks;     // the hooks called, in order
};

boost::shared_ptr<TeCore::Zrp::ZRPMsg> parse(const std::string& bytes) {
  std::istringstream in(bytes);
  return TeCore::Zrp::ZRPBinaryParser::ParseZRPMsg(&in);
}

std::string contact_body(unsigned id) { return le(id, 4) + s16("Li") + s16("Wang") + s16("") + le(0, 2); }

int64_t fixed_now() { return 1700000000; }

// Runs single frames through the handler against a real session and signal manager. The hooks
// write their name and argument into calls_ and log_ records the signals, so a test can check both
// kinds of effect and their order.
class MessageHandlerTest : public ::testing::Test {
 protected:
  MessageHandlerTest() {
    // Replaces the time source for the whole process, so message times are predictable. The
    // destructor has to put it back, or later tests would run with the fixed time.
    TeCore::DateTimeUtil::setNowSource(fixed_now);
    hooks_.invalidate_contacts = [this] { calls_.push_back("invalidate"); };
    hooks_.refresh_contacts = [this] { calls_.push_back("refresh"); };
    hooks_.take_pending_contact = [this](unsigned key) -> std::optional<TeCore::Mdl::Contact> {
      calls_.push_back("take " + std::to_string(key));
      // Key 31 is the one pending contact. The row acknowledging 31 therefore raises
      // CONTACT_ADDED, while the row with 32 calls the hook, gets nothing and raises no signal of
      // its own.
      if (key != 31) return std::nullopt;
      TeCore::Mdl::Contact pending;
      pending.id = 31;
      return pending;
    };
    hooks_.messages_returned = [this](const std::vector<unsigned>& ids) {
      calls_.push_back("returned " + std::to_string(ids.size()));
    };
    hooks_.message_delivered = [this](unsigned id) { calls_.push_back("delivered " + std::to_string(id)); };
  }
  ~MessageHandlerTest() override { TeCore::DateTimeUtil::setNowSource(nullptr); }

  void dispatch(const std::string& frame) {
    // Builds the handler and its context anew for each frame, so a hook that a test replaces
    // counts from the next dispatch on.
    message_handler(parse(frame), push_context{session_, signals_, hooks_}).dispatch();
  }

  // The order of these members matters: session_ is built from signals_ and clock_, and log_ from
  // signals_. They are constructed in the order of declaration and destroyed in reverse.
  RecordingClock clock_{0.0001};
  Svc::SignalManager signals_;
  session_manager session_{signals_, &clock_};
  SignalLog log_{signals_};
  push_dispatch_hooks hooks_;
  std::vector<std::string> calls_;
};

TEST_F(MessageHandlerTest, EveryCmdOfTheTable) {
  const std::string sms = le(501, 4) + le(0, 4) + le(0x20, 2) + s16("hi") + s16("10086") + le(0, 2);
  const std::vector<DispatchRow> rows = {
      {"3 phone status",
       frame(3, 1, le(0, 4) + le(0, 4) + le(0, 2) + le(80, 1) + le(3, 1)),
       Svc::MOBILE_STATUS,
       true,
       {}},
      {"4 notice", frame(4, 1, le(5, 1)), Svc::MESSAGE_NOTICE, true, {}},
      {"6 sms", frame(6, 1, sms), Svc::MESSAGE_NEW, true, {}},
      {"14 activation", frame(14, 1, std::string("a\0b\0!", 5)), Svc::MOBILE_ACTIVATION, false, {}},
      {"19 contact added", frame(19, 1, contact_body(8)), Svc::CONTACT_ADDED, true, {"invalidate"}},
      {"20 contact updated", frame(20, 1, contact_body(8)), Svc::CONTACT_UPDATED, true, {"invalidate"}},
      {"21 contacts removed",
       frame(21, 1, le(4, 4) + le(5, 4) + le(0, 4)),
       Svc::CONTACTS_REMOVED,
       true,
       {"invalidate"}},
      {"21 with no ids", frame(21, 1, le(0, 4)), std::nullopt, true, {}},
      // The end of a synchronisation may have changed the book; its steps have not.
      {"28 contact sync finished",
       frame(28, 1, le(9, 2) + le(0, 2) + le(0, 1)),
       Svc::CONTACT_SYNC_STATUS,
       false,
       {"invalidate", "refresh"}},
      {"28 contact sync going on",
       frame(28, 1, le(9, 2) + le(3, 2) + le(0, 1)),
       Svc::CONTACT_SYNC_STATUS,
       false,
       {}},
      {"29 message sync", frame(29, 1, le(2, 2) + le(3, 2)), Svc::MESSAGE_SYNC_STATUS, false, {}},
      {"32 load prompt", frame(32, 1, le(12, 2)), Svc::MESSAGE_LOAD_PROMPT, true, {}},
      {"36 returned", frame(36, 1, le(2, 2) + le(7, 4) + le(8, 4)), std::nullopt, false, {"returned 2"}},
      {"39 contacts reset", frame(39, 1, ""), Svc::CONTACTS_RESET, false, {"invalidate"}},
      {"40 merged", frame(40, 1, le(2, 2)), Svc::CONTACTS_MERGED, false, {"invalidate"}},
      {"50 code 0", frame(50, 1, le(0, 2)), Svc::ZRP_ACKNOWLEDGED, true, {}},
      {"50 code 2 pending",
       frame(50, 1, le(2, 2) + le(31, 4) + le(0, 4)),
       Svc::CONTACT_ADDED,
       true,
       {"take 31"}},
      {"50 code 2 unknown", frame(50, 1, le(2, 2) + le(32, 4) + le(0, 4)), std::nullopt, true, {"take 32"}},
      {"50 other code", frame(50, 1, le(1, 2)), std::nullopt, true, {}},
      {"51 status 3", frame(51, 1, le(3, 1)), Svc::MOBILE_BIND_CHANGED, false, {}},
      {"51 status 9", frame(51, 1, le(9, 1)), std::nullopt, false, {}},
      {"4099 status 4", frame(4099, 1, le(4, 1)), Svc::MOBILE_BIND_CHANGED, false, {}},
      {"52 sent", frame(52, 1, le(77, 4) + le(0, 4)), std::nullopt, true, {"delivered 77"}},
      {"4104 aborted", frame(4104, 1, ""), Svc::SESSION_ABORTED, false, {}},
      {"4353 closed while signed out", frame(4353, 1, ""), std::nullopt, false, {}},
      {"unknown", frame(999, 1, ""), std::nullopt, false, {}},
  };
  for (const DispatchRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row starts offline, so going online is a real change whatever the row before left
    // behind. The log is cleared after this call and not before, because the reset can raise a
    // signal itself.
    session_.mobile_bind_changed(session_manager::BIND_OFFLINE);
    log_.clear();
    calls_.clear();
    dispatch(row.frame);
    const auto delivered = log_.delivered();
    // Index of the next expected signal. The row's own signal comes first and BIND_ONLINE after
    // it: "6 sms" ends at 2, "21 with no ids" has only the online signal at index 0 and ends at 1,
    // and "unknown" stays at 0.
    std::size_t at = 0;
    if (row.raises) {
      ASSERT_GT(delivered.size(), at);
      EXPECT_EQ(delivered[at].action, *row.raises);
      EXPECT_TRUE(Svc::holds_payload(delivered[at].action, delivered[at].value));
      ++at;
    }
    if (row.online) {
      ASSERT_GT(delivered.size(), at);
      EXPECT_EQ(delivered[at].action, Svc::MOBILE_BIND_CHANGED);
      EXPECT_EQ(boost::any_cast<session_manager::BIND_STATE>(delivered[at].value),
                session_manager::BIND_ONLINE);
      ++at;
    }
    // Every expected signal has been stepped over, so a greater size means that the frame raised
    // something the row does not list.
    EXPECT_EQ(delivered.size(), at);
    // Compares the order too: at the end of a contact synchronisation the book must be invalidated
    // before it is refreshed.
    EXPECT_EQ(calls_, row.hooks);
  }
}

TEST_F(MessageHandlerTest, PayloadsCarryThePushedValues) {
  dispatch(frame(6, 4, le(501, 4) + le(0, 4) + le(0x20, 2) + s16("hi") + s16("10086") + le(0, 2)));
  dispatch(frame(3, 5, le(0, 4) + le(0, 4) + le(0, 2) + le(101, 1) + le(4, 1)));
  dispatch(frame(51, 6, le(3, 1)));
  const auto delivered = log_.delivered();
  const auto message = boost::any_cast<TeCore::Mdl::Message>(delivered.at(0).value);
  // The time is the one fixed_now() returns. The id and the notice bits come from the frame and
  // are set separately below.
  TeCore::Mdl::Message expected = make_incoming_message(u"hi", u"10086", 1700000000);
  expected.id = 501;
  expected.notice_value = 0x20;
  EXPECT_EQ(message, expected);
  // Pins the status that the helper filled in, so the comparison above really stands for status 1.
  EXPECT_EQ(expected.status, 1);
  TeCore::Mdl::mobile_status status;
  session_.get_mobile_status(status);
  // The frame carries 101 and 4, and both must arrive unchanged: a level above 100 is not cut
  // down.
  EXPECT_EQ(status, (TeCore::Mdl::mobile_status{101, 4}));
  // Status byte 3 becomes BIND_READY, and the next check shows that this state counts as online
  // too.
  EXPECT_EQ(session_.mobile_bind_state(), session_manager::BIND_READY);
  EXPECT_TRUE(session_.is_mobile_online());
}

TEST_F(MessageHandlerTest, AThrowingListenerDropsOnlyItsMessage) {
  signals_.message_changed.connect([](int, boost::any) { throw std::bad_alloc(); });
  hooks_.message_delivered = [](unsigned) { throw std::runtime_error("send tracking failed"); };
  // The hook throws while this frame is handled. dispatch() must contain the exception, or it
  // would end the test here.
  dispatch(frame(52, 1, le(77, 4) + le(0, 4)));
  dispatch(frame(6, 2, le(1, 4) + le(0, 4) + le(0, 2) + s16("x") + s16("1") + le(0, 2)));
  EXPECT_THROW(signals_.processSignals(), std::bad_alloc);  // the listener, not the dispatch
  // After both failures the next frame must still take effect: status byte 1 takes the phone
  // offline.
  dispatch(frame(51, 3, le(1, 1)));
  EXPECT_EQ(session_.mobile_bind_state(), session_manager::BIND_OFFLINE);
}

TEST_F(MessageHandlerTest, ADispatcherKeepsTheOrderOfArrival) {
  // Starts online, so the first posted frame is already a change. Clearing the log afterwards
  // leaves only the dispatcher's signals to count.
  session_.mobile_bind_changed(session_manager::BIND_ONLINE);
  log_.clear();
  push_dispatcher dispatcher(push_context{session_, signals_, hooks_});
  for (int round = 0; round < 500; ++round) {
    dispatcher.post(parse(frame(51, 1, le(1, 1))));  // the phone goes offline ...
    dispatcher.post(parse(frame(51, 2, le(0, 1))));  // ... and comes back at once
  }
  // Both the final state and the log are read next, so drain() must not return before all 1000
  // posted messages have been handled.
  dispatcher.drain();
  EXPECT_EQ(session_.mobile_bind_state(), session_manager::BIND_ONLINE);
  std::vector<int> states;
  for (const auto& each : log_.delivered())
    if (each.action == Svc::MOBILE_BIND_CHANGED)
      states.push_back(boost::any_cast<session_manager::BIND_STATE>(each.value));
  ASSERT_EQ(states.size(), 1000u);
  // The frames alternate between status 1, offline, and 0, online, so even positions must hold 1
  // and odd ones 0. Two messages handled in the wrong order would break the pattern, even if the
  // final state came out right.
  for (std::size_t i = 0; i < states.size(); ++i) EXPECT_EQ(states[i], i % 2 == 0 ? 1 : 0);
}

}  // namespace
