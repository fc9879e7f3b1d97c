#pragma once
// The core's process-wide objects. They are defined together, in the order
// they must be built, in lifecycle/process_objects.cpp; they exist from the
// moment the library is loaded until it is unloaded, and are destroyed in the
// reverse order. None of them starts a thread or sends a request while it is
// built. Before the program ends it calls TeCore::shutdown()
// (tecore/lifecycle/shutdown.h).

#include "tecore/services/pending_contacts.h"
#include "tecore/session/session_manager.h"
#include "tecore/session/signal_manager.h"
#include "tecore/settings/globals.h"

namespace TeCore::Svc {

// _signal_mgr, every signal of the core towards the GUI, is declared in
// tecore/session/signal_manager.h.
// The session; its handler is the first slot on the lifecycle and session
// signals, ahead of every slot the GUI connects.
extern session_manager _session_mgr;

}  // namespace TeCore::Svc

namespace TeCore {

// Empties the services' process-wide caches (the address book's and the
// conversations'), so that a host running one core after another in one
// process (the test benches) starts each without the last one's data.
void forget_service_caches();

}  // namespace TeCore

// TeCore::_trans, the contact writes that wait for the push channel's
// acknowledgement, is declared in tecore/services/pending_contacts.h.
