#pragma once
// Connects the process-wide session manager to the layers it calls (sign-in
// and sign-out, phone state, the contact cache, the push channel), and gives
// shutdown what it must stop.

#include <chrono>
#include <memory>

#include "tecore/push/push_channel.h"
#include "tecore/services/login_hooks.h"
#include "tecore/session/session_hooks.h"
#include "tecore/session/session_manager.h"
#include "tecore/session/signal_manager.h"

namespace TeCore {

class session_wiring {
 public:
  // Installs the hooks; starts nothing. `push` (which must outlive the
  // wiring) serves start_push and stop_push; without it they do nothing.
  session_wiring(Svc::session_manager& sessions, Svc::SignalManager& signals, push_channel* push = nullptr);
  // Removes the hooks, so that the session manager calls nothing that is
  // about to go away.
  ~session_wiring();
  session_wiring(const session_wiring&) = delete;
  session_wiring& operator=(const session_wiring&) = delete;

  // Stops the push channel and waits for its poll thread (the stop_push hook).
  void stop_push();
  // Joins the sign-in, sign-out and contact refresh threads the hooks
  // started; false when some still run after `limit` (they are left running).
  bool join_login_threads(std::chrono::milliseconds limit);

 private:
  Svc::session_manager& sessions_;
  std::shared_ptr<Svc::login_threads> login_threads_;
  Svc::session_hooks hooks_;
};

// The wiring of the process-wide session manager.
session_wiring& process_wiring();

}  // namespace TeCore
