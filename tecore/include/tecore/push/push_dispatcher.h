#pragma once
// Runs the message handlers of one push channel in arrival order, on one
// dispatch thread, so that two quick pushes (the phone going offline, then
// online) take effect in the order the service sent them. A pushed network
// loss waits out the reconnect back-off on a thread of its own, so that it
// does not hold up the messages behind it.

#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <deque>
#include <vector>

#include "tecore/push/message_handler.h"

class push_dispatcher {
 public:
  explicit push_dispatcher(const push_context& context);
  // Handles what is queued, then ends the dispatch thread; waits for the
  // threads of pushed network losses (the session manager's shutdown ends
  // their waits).
  ~push_dispatcher();
  push_dispatcher(const push_dispatcher&) = delete;
  push_dispatcher& operator=(const push_dispatcher&) = delete;

  // Queues `msg` for dispatch; returns at once. The first call starts the
  // dispatch thread.
  void post(boost::shared_ptr<TeCore::Zrp::ZRPMsg> msg);

  // Blocks until every message posted so far has been dispatched (tests).
  void drain();

 private:
  void run();

  push_context m_context;
  boost::mutex m_mutex;
  boost::condition_variable m_changed;
  std::deque<boost::shared_ptr<TeCore::Zrp::ZRPMsg>> m_queue;
  bool m_busy = false;
  bool m_quit = false;
  std::vector<boost::thread> m_network_threads;
  boost::thread m_thread;
};
