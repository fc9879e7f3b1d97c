#pragma once
// Connects the session manager's contact-cache hooks to ContactService: a
// sign-in refreshes the address book on a thread of its own, a sign-out
// empties it (ContactService::forget_data).

#include <memory>

#include "tecore/services/login_hooks.h"
#include "tecore/session/session_hooks.h"

namespace TeCore::Svc {

// Returns `hooks` with refresh_contacts and invalidate_contacts served by
// ContactService; the other hooks are kept. The refresh threads are kept in
// `threads`, so that shutdown waits for them like for the sign-in threads.
session_hooks with_contact_hooks(session_hooks hooks, std::shared_ptr<login_threads> threads);

}  // namespace TeCore::Svc
