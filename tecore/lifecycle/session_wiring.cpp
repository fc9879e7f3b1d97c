#include "lifecycle/session_wiring.h"

#include <boost/thread/thread.hpp>

#include "tecore/services/contact_hooks.h"
#include "tecore/services/pending_sends.h"

namespace TeCore {

session_wiring::session_wiring(Svc::session_manager& sessions, Svc::SignalManager& signals,
                               push_channel* push)
    : sessions_(sessions), login_threads_(std::make_shared<Svc::login_threads>()) {
  Svc::session_hooks hooks;
  if (push) hooks = with_push_hooks(std::move(hooks), *push);
  hooks = Svc::with_contact_hooks(std::move(hooks), login_threads_);
  hooks_ = Svc::with_login_hooks(std::move(hooks), sessions, signals, login_threads_);
  // Sends the phone has not reported yet belong to the session that ended.
  hooks_.end_session = Svc::clear_pending_sends;
  sessions_.set_hooks(hooks_);
}

session_wiring::~session_wiring() { sessions_.set_hooks({}); }

void session_wiring::stop_push() {
  if (hooks_.stop_push) hooks_.stop_push();
}

bool session_wiring::join_login_threads(std::chrono::milliseconds limit) {
  // login_threads joins without a limit; a helper joins them, and only the
  // helper is waited for with one.
  boost::thread joiner([threads = login_threads_] { threads->join_all(); });
  if (joiner.try_join_for(boost::chrono::milliseconds(limit.count()))) return true;
  joiner.detach();
  return false;
}

}  // namespace TeCore
