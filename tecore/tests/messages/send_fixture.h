/*
 * Signals a service raises wait in a queue until delivered() processes it, so a test sends first
 * and then reads the batch. The pending-send table is shared by the whole process: it is emptied
 * around each test and touched only under its mutex.
 */
#pragma once
// Sends against the simulator's store, with the message signals recorded.

#include <boost/thread/locks.hpp>

#include "message_fixture.h"
#include "tecore/services/pending_sends.h"
#include "tecore/session/actions.h"

namespace messages_test {

// One message signal as the GUI would see it.
struct seen_signal {
  int action = 0;
  Message message;
};

class SendTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    clear_pending();
    signals.message_changed.connect([this](int action, boost::any value) {
      seen.push_back({action, boost::any_cast<Message>(value)});
    });
  }

  void TearDown() override {
    clear_pending();
    MessageTest::TearDown();
  }

  static void clear_pending() {
    boost::lock_guard<boost::mutex> lock(TeCore::Svc::pending_sends_mutex);
    TeCore::Svc::pending_sends.clear();
  }

  static std::map<unsigned, std::u16string> pending() {
    boost::lock_guard<boost::mutex> lock(TeCore::Svc::pending_sends_mutex);
    return TeCore::Svc::pending_sends;
  }

  // Clears the record first, so each call returns only what was queued since the last.
  std::vector<seen_signal> delivered() {
    seen.clear();
    signals.processSignals();
    return seen;
  }

  std::vector<seen_signal> seen;
};

}  // namespace messages_test
