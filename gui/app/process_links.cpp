// Kept apart from core(): only the program links the process-wide objects.
#include <boost/make_shared.hpp>

#include "base/core_links.h"
#include "tecore/lifecycle/process_objects.h"
#include "tecore/settings/globals.h"

namespace TeGui {

// Gathers pointers to the process-wide signal, session, settings and history objects into one
// core_links value, with factories for the services. Each factory builds a new service when
// called. All but the update service get the global signal manager, and the login service also
// gets the session manager.
core_links process_core_links() {
  using namespace TeCore::Svc;
  core_links links;
  links.signals = &_signal_mgr;
  links.sessions = &_session_mgr;
  links.settings = &TeCore::_setting;
  links.history = &TeCore::_history;
  links.make_login_service = [] { return boost::make_shared<LoginService>(_session_mgr, _signal_mgr); };
  links.make_message_service = [] { return boost::make_shared<MessageService>(_signal_mgr); };
  links.make_contact_service = [] { return boost::make_shared<ContactService>(_signal_mgr); };
  links.make_update_service = [] { return boost::make_shared<update_service>(); };
  return links;
}

}  // namespace TeGui
