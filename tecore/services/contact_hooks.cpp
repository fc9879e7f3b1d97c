#include "tecore/services/contact_hooks.h"

#include "tecore/services/contact_service.h"

namespace TeCore::Svc {

session_hooks with_contact_hooks(session_hooks hooks, std::shared_ptr<login_threads> threads) {
  hooks.refresh_contacts = [threads] { threads->add(ContactService::init_data()); };
  hooks.invalidate_contacts = [] { ContactService::invalid_data(); };
  return hooks;
}

}  // namespace TeCore::Svc
