/*
 * Follows changes from the raising call to the slots that listen for them. Queued kinds fire ready
 * at once, wait in one common queue and reach their slots when processSignals runs, while
 * signal_lifecycle_changed and signalGroupChanged reach theirs without it. Payloads travel as
 * boost::any, so a receiver has to ask for the exact stored type; the table and trait tests pin
 * down which type belongs to which action. Each test builds its own manager, so no connection or
 * queued record carries over.
 */
#include "tecore/session/signal_manager.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tecore/session/action_payloads.h"

namespace TeCore::Svc {
namespace {

// Records every delivery as (signal name, action, int payload or -1).
struct Recorder {
  struct Entry {
    // The label passed to slot(), not something the manager supplies; it shows which signal
    // carried the action.
    std::string signal;
    int action;
    int value;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  // Runs parallel to entries: the same index means the same delivery. Clearing only one of the two
  // breaks that pairing.
  std::vector<boost::thread::id> threads;

  SignalManager::slot_type slot(std::string name) {
    // The slot keeps a pointer to this recorder, so the recorder must stay in place and alive for
    // as long as the manager may deliver.
    return [this, name](int action, boost::any value) {
      // The pointer form of any_cast returns null for another type instead of throwing, so non-int
      // payloads are recorded as -1. An int payload of -1 would look the same.
      const int* number = boost::any_cast<int>(&value);
      entries.push_back({name, action, number ? *number : -1});
      threads.push_back(boost::this_thread::get_id());
    };
  }
  // Leaves out ready, which the tests that need it count themselves.
  void listen(SignalManager& manager) {
    manager.contact_changed.connect(slot("contact"));
    manager.thread_changed.connect(slot("thread"));
    manager.message_changed.connect(slot("message"));
    manager.session_changed.connect(slot("session"));
    manager.lifecycle_changed.connect(slot("lifecycle"));
    manager.ack.connect(slot("ack"));
    manager.group_changed.connect(slot("group"));
  }
};

TEST(SignalManager, DeliversInQueueOrderAcrossKindsOnlyWhenProcessed) {
  SignalManager manager;
  Recorder recorder;
  recorder.listen(manager);
  int ready = 0;
  manager.ready.connect([&](int, boost::any) { ++ready; });

  // The kinds are mixed on purpose: with a separate queue for each kind, the order of delivery
  // would differ from the order of raising.
  manager.signalMessageChanged(MESSAGE_NEW, 1);
  manager.signalContactChanged(CONTACT_DELETED, 2);
  manager.signal_session_changed(CONNECTION_LOST, 3);
  manager.signalMessageThreadChanged(THREADS_DELETED, 4);
  manager.signal_zrp_ack(ZRP_ACKNOWLEDGED, 5);
  EXPECT_TRUE(recorder.entries.empty());
  // ready has fired once for each raise, before anything is delivered.
  EXPECT_EQ(ready, 5);

  manager.processSignals();
  const std::vector<Recorder::Entry> expected = {{"message", MESSAGE_NEW, 1},
                                                 {"contact", CONTACT_DELETED, 2},
                                                 {"session", CONNECTION_LOST, 3},
                                                 {"thread", THREADS_DELETED, 4},
                                                 {"ack", ZRP_ACKNOWLEDGED, 5}};
  EXPECT_EQ(recorder.entries, expected);

  recorder.entries.clear();
  manager.processSignals();  // empty queue: nothing fires
  EXPECT_TRUE(recorder.entries.empty());
  // Delivery itself does not fire ready, so the count still stands at the five raises.
  EXPECT_EQ(ready, 5);
}

TEST(SignalManager, ChangeRaisedByASlotIsDeliveredInTheSameCallAfterTheCurrentOne) {
  SignalManager manager;
  Recorder recorder;
  recorder.listen(manager);
  // Connected after the recorder, so the contact entry is logged before this slot raises. The new
  // record goes behind MESSAGE_NOTICE, which is already queued, and the running processSignals
  // call still picks it up.
  manager.contact_changed.connect([&](int action, boost::any) {
    if (action == CONTACT_DELETED) manager.signal_session_changed(SESSION_CLOSED, 0);
  });
  manager.signalContactChanged(CONTACT_DELETED, 7);
  manager.signalMessageChanged(MESSAGE_NOTICE, 8);
  manager.processSignals();
  const std::vector<Recorder::Entry> expected = {
      {"contact", CONTACT_DELETED, 7}, {"message", MESSAGE_NOTICE, 8}, {"session", SESSION_CLOSED, 0}};
  EXPECT_EQ(recorder.entries, expected);
}

TEST(SignalManager, KindsWithoutASignalAreDroppedButStillFireReady) {
  SignalManager manager;
  Recorder recorder;
  recorder.listen(manager);
  std::vector<std::pair<int, int>> ready;
  manager.ready.connect(
      [&](int action, boost::any value) { ready.emplace_back(action, boost::any_cast<int>(value)); });

  for (int kind : {2, 4, 5, 7, 10, -1}) {
    // add_signal takes a ready-made record, which lets the test use kinds that have no signal.
    signal record = make_signal(kind, MESSAGE_NOTICE, kind);
    manager.add_signal(record);
  }
  // A lifecycle record passed to add_signal is queued and fires ready, unlike one raised through
  // signal_lifecycle_changed.
  signal lifecycle = make_signal(KIND_LIFECYCLE, APP_EXITING, 0);
  manager.add_signal(lifecycle);
  // Six records without a signal plus the lifecycle record make seven calls. Each carries 0 and 0
  // whatever the record holds, so ready tells only that something was queued.
  EXPECT_EQ(ready, (std::vector<std::pair<int, int>>(7, {0, 0})));

  manager.processSignals();
  // The records in front are dropped without holding up the one behind them.
  const std::vector<Recorder::Entry> expected = {{"lifecycle", APP_EXITING, 0}};
  EXPECT_EQ(recorder.entries, expected);
}

TEST(SignalManager, LifecycleIsDeliveredAtOnceOnTheRaisingThreadWithoutReady) {
  SignalManager manager;
  Recorder recorder;
  recorder.listen(manager);
  int ready = 0;
  manager.ready.connect([&](int, boost::any) { ++ready; });

  boost::thread::id raiser;
  boost::thread worker([&] {
    raiser = boost::this_thread::get_id();
    manager.signal_lifecycle_changed(UPDATE_INSTALLING, 0);
  });
  // The join orders the worker's writes to raiser and recorder before the reads below, so no lock
  // is needed.
  worker.join();
  ASSERT_EQ(recorder.entries.size(), 1u);
  EXPECT_EQ(recorder.entries[0], (Recorder::Entry{"lifecycle", UPDATE_INSTALLING, 0}));
  // The slot ran on the worker, inside the raise; a queued record would run on the thread that
  // calls processSignals.
  EXPECT_EQ(recorder.threads[0], raiser);
  EXPECT_EQ(ready, 0);
  manager.processSignals();
  // Still one entry: the change was not queued as well.
  EXPECT_EQ(recorder.entries.size(), 1u);
}

TEST(SignalManager, EachSlotGetsItsOwnCopyInConnectionOrder) {
  SignalManager manager;
  std::vector<std::string> seen;
  manager.session_changed.connect([&](int, boost::any value) {
    // The reference cast reaches the string inside this slot's own any. A cast by value would
    // change only a local copy and prove nothing about sharing.
    auto& text = boost::any_cast<std::u16string&>(value);
    seen.push_back("first");
    text = u"changed";
  });
  manager.session_changed.connect([&](int, boost::any value) {
    seen.push_back(boost::any_cast<std::u16string>(value) == u"code" ? "second saw original"
                                                                     : "second saw change");
  });
  // The payload is built as a std::u16string because a bare literal would not be stored as that
  // type and the casts in both slots would fail.
  manager.signal_session_changed(MOBILE_ACTIVATION, std::u16string(u"code"));
  manager.processSignals();
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second saw original"}));
}

TEST(SignalManager, SlotDisconnectedDuringAnEmissionIsNotCalledAfterwards) {
  SignalManager manager;
  std::vector<int> calls;
  // Declared before the first slot, which captures it by reference, and assigned before anything
  // is raised.
  boost::signals2::connection second;
  manager.message_changed.connect([&](int, boost::any) {
    calls.push_back(1);
    second.disconnect();
  });
  second = manager.message_changed.connect([&](int, boost::any) { calls.push_back(2); });
  manager.signalMessageChanged(MESSAGE_NOTICE, 0);
  manager.signalMessageChanged(MESSAGE_NOTICE, 0);
  manager.processSignals();
  // The second slot is skipped even in the emission that disconnects it, so 2 does not appear at
  // all. Disconnecting again in the second emission has no effect.
  EXPECT_EQ(calls, (std::vector<int>{1, 1}));
}

TEST(SignalManager, ActionTableIsConsistent) {
  std::set<int> values;
  for (const ActionInfo& info : action_table) {
    // insert reports false for a value already present, so an action number used twice fails here
    // with its name.
    EXPECT_TRUE(values.insert(info.action).second) << info.name;
    const bool lifecycle = info.kind == KIND_LIFECYCLE;
    // Compares two booleans, so it fails both for a lifecycle action that is queued and for
    // another kind that is direct.
    EXPECT_EQ(info.delivery == Delivery::direct, lifecycle) << info.name;
    // The address must match: the lookup returns the table entry itself, not a copy.
    EXPECT_EQ(find_action(info.action), &info);
  }
  // Adding or removing an action means changing this count.
  EXPECT_EQ(values.size(), 28u);
  for (int unused : {0, 5, 30, 31, 32, 85}) EXPECT_EQ(find_action(unused), nullptr) << unused;
  EXPECT_EQ(find_action(CONNECTION_LOST)->kind, KIND_SESSION);
  EXPECT_EQ(find_action(THREADS_DELETED)->kind, KIND_THREAD);
}

TEST(SignalManager, PayloadTraitsFollowTheTable) {
  EXPECT_TRUE(holds_payload<CONTACTS_REMOVED>(std::vector<unsigned>{1, 2}));
  // The element type has to match exactly. Contact ids are unsigned while the thread ids below are
  // int, and neither is converted.
  EXPECT_FALSE(holds_payload<CONTACTS_REMOVED>(std::vector<int>{1, 2}));
  EXPECT_TRUE(holds_payload<THREADS_DELETED>(std::vector<int>{3}));
  EXPECT_TRUE(holds_payload(MESSAGE_NEW, Mdl::Message()));
  EXPECT_TRUE(holds_payload(MOBILE_ACTIVATION, std::u16string(u"x")));
  EXPECT_FALSE(holds_payload(MESSAGE_LOAD_PROMPT, 1));  // unsigned, not int
  EXPECT_TRUE(holds_payload(LOGIN_FAILED, SignalManager::LOGIN_NETWORK_ERROR));
  // An int is refused even where the action carries an enum; the sender must pass the enum value
  // itself.
  EXPECT_FALSE(holds_payload(LOGIN_FAILED, 2));
  EXPECT_FALSE(holds_payload(30, 0));  // not in the table
}

TEST(SignalManager, GroupChangeIsDeliveredAtOnce) {
  SignalManager manager;
  Mdl::Group seen;
  int action = 0;
  manager.group_changed.connect([&](int a, boost::any value) {
    action = a;
    seen = boost::any_cast<Mdl::Group>(value);
  });
  Mdl::Group group;
  group.id = 5;
  group.name = u"family";
  // Action 30 is not in the action table, yet it reaches the slot unchanged and without a
  // processSignals call.
  manager.signalGroupChanged(30, group);
  EXPECT_EQ(action, 30);
  EXPECT_EQ(seen, group);
}

}  // namespace
}  // namespace TeCore::Svc
