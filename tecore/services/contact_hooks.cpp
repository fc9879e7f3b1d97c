#include "tecore/services/contact_hooks.h"

#include "tecore/services/contact_service.h"

namespace TeCore::Svc {

session_hooks with_contact_hooks(session_hooks hooks, std::shared_ptr<login_threads> threads) {
  hooks.refresh_contacts = [threads] { threads->add(ContactService::init_data()); };
  // Signed out, the account's address book is not kept: another account may
  // sign in next, and a big book is tens of megabytes.
  hooks.invalidate_contacts = [] { ContactService::forget_data(); };
  return hooks;
}

}  // namespace TeCore::Svc
