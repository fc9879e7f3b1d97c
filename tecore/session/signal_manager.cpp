/*
 * Queues signals from the calling threads and delivers them later on whichever thread runs
 * processSignals. Most signal functions wrap their arguments in a record, append it under
 * queue_mutex and then raise ready, which tells the receiver that there is something to drain.
 * Lifecycle and group signals skip the queue and run their slots at once on the caller's thread,
 * so they can overtake records queued earlier.
 */
#include "tecore/session/signal_manager.h"

#include <boost/thread/locks.hpp>
#include <utility>

namespace TeCore::Svc {

signal make_signal(int kind, ACTION action, boost::any value) {
  signal record;
  record.kind = kind;
  record.action = action;
  record.value = std::move(value);
  return record;
}

SignalManager::SignalManager() = default;

SignalManager::~SignalManager() = default;

void SignalManager::signalContactChanged(ACTION action, boost::any value) {
  signal record = make_signal(KIND_CONTACT, action, std::move(value));
  add_signal(record);
}

void SignalManager::signalMessageThreadChanged(ACTION action, boost::any value) {
  signal record = make_signal(KIND_THREAD, action, std::move(value));
  add_signal(record);
}

void SignalManager::signalMessageChanged(ACTION action, boost::any value) {
  signal record = make_signal(KIND_MESSAGE, action, std::move(value));
  add_signal(record);
}

void SignalManager::signal_session_changed(ACTION action, boost::any value) {
  signal record = make_signal(KIND_SESSION, action, std::move(value));
  add_signal(record);
}

void SignalManager::signal_zrp_ack(ACTION action, boost::any value) {
  signal record = make_signal(KIND_ACK, action, std::move(value));
  add_signal(record);
}

void SignalManager::signal_lifecycle_changed(ACTION action, boost::any value) {
  lifecycle_changed(action, std::move(value));
}

void SignalManager::signalGroupChanged(int action, Mdl::Group group) {
  group_changed(action, std::move(group));
}

void SignalManager::signal_ready() { ready(0, boost::any(0)); }

void SignalManager::add_signal(signal& record) {
  {
    boost::lock_guard<boost::mutex> lock(queue_mutex);
    signal_queue.push_back(record);
  }
  // Raised after the lock is released: a slot that calls processSignals right here would otherwise
  // block on queue_mutex, which its own thread holds.
  signal_ready();
}

bool SignalManager::take_front(signal& out) {
  boost::lock_guard<boost::mutex> lock(queue_mutex);
  // An empty queue is normal: one drain may take several records, and the ready signals raised for
  // the others then find nothing.
  if (signal_queue.empty()) return false;
  out = std::move(signal_queue.front());
  signal_queue.pop_front();
  return true;
}

void SignalManager::processSignals() {
  signal record;
  // The lock is held only while a record is taken, so slots may queue further signals; this same
  // loop delivers them. A record has left the queue before its slots run, so one whose slot throws
  // is not delivered again.
  while (take_front(record)) {
    if (signal_type* target = signal_of_kind(record.kind)) (*target)(record.action, record.value);
    record = signal{};  // the payload goes before the next record is taken
  }
}

SignalManager::signal_type* SignalManager::signal_of_kind(int kind) {
  switch (kind) {
    case KIND_CONTACT:
      return &contact_changed;
    case KIND_MESSAGE:
      return &message_changed;
    case KIND_SESSION:
      return &session_changed;
    case KIND_THREAD:
      return &thread_changed;
    case KIND_LIFECYCLE:
      return &lifecycle_changed;
    case KIND_ACK:
      return &ack;
  }
  return nullptr;  // kinds 2, 4, 5, 7 and unknown ones reach no signal
}

}  // namespace TeCore::Svc
