#pragma once
// Connects the session manager's sign-in, sign-out and phone-state hooks to
// LoginService, so that a reconnect signs in again, a sign-off sends the
// sign-out request and a sign-in asks for the phone's state.

#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <memory>
#include <vector>

#include "tecore/session/session_hooks.h"
#include "tecore/session/session_manager.h"
#include "tecore/session/signal_manager.h"

namespace TeCore::Svc {

// The sign-in and sign-out threads the hooks start. Nothing waits for them
// while the program runs, but shutdown must: first session_manager::shutdown()
// (which starts no more sign-ins and interrupts those running), then
// join_all(), before the session manager and the signal queue they use are
// destroyed.
class login_threads {
 public:
  ~login_threads() { join_all(); }
  void add(boost::thread thread);
  // A sign-in thread: interrupt_sign_ins() reaches it.
  void add_sign_in(boost::thread thread);
  // Requests interruption of every sign-in thread kept; returns at once.
  void interrupt_sign_ins();
  void join_all();

 private:
  struct kept {
    boost::thread thread;
    bool sign_in;
  };
  void keep(boost::thread thread, bool sign_in);

  boost::mutex mutex_;
  std::vector<kept> threads_;
};

// Returns `hooks` with start_login, cancel_login, start_logout and
// query_mobile_state served by LoginService objects made per request; the
// other hooks are kept. The threads of sign-ins and sign-outs are kept in
// `threads`.
session_hooks with_login_hooks(session_hooks hooks, session_manager& sessions, SignalManager& signals,
                               std::shared_ptr<login_threads> threads);

}  // namespace TeCore::Svc
