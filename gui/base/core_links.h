#pragma once
// How GUI code reaches the core's session and services: the signal queue
// and the session it shows, the settings and the history, and the factories
// of the per-request services. The program links these to the core's
// process-wide objects at start-up; the test bench links its own, against
// the in-process service simulator. GUI code asks here instead of naming the
// process-wide objects or taking them in constructors, so that each test
// gets a fresh core. Besides these, GUI code calls a few of the core's free
// functions directly: the start-up and exit steps in app/ (the address
// book's after-refresh hook, TeCore::shutdown), the update's install, and
// reads of the last network failure and of the service settings.

#include <boost/shared_ptr.hpp>
#include <functional>

#include "tecore/services/contact_service.h"
#include "tecore/services/login_service.h"
#include "tecore/services/message_service.h"
#include "tecore/services/update_service.h"
#include "tecore/session/session_manager.h"
#include "tecore/session/signal_manager.h"
#include "tecore/settings/history.h"
#include "tecore/settings/setting.h"

namespace TeGui {

struct core_links {
  TeCore::Svc::SignalManager* signals = nullptr;
  TeCore::Svc::session_manager* sessions = nullptr;
  TeCore::setting* settings = nullptr;
  TeCore::history* history = nullptr;
  std::function<boost::shared_ptr<TeCore::Svc::LoginService>()> make_login_service;
  // Data services raising on `signals`.
  std::function<boost::shared_ptr<TeCore::Svc::MessageService>()> make_message_service;
  std::function<boost::shared_ptr<TeCore::Svc::ContactService>()> make_contact_service;
  std::function<boost::shared_ptr<TeCore::Svc::update_service>()> make_update_service;
};

// The links of the running program (GUI thread).
core_links& core();

// The links to the core's process-wide objects, as the program runs.
core_links process_core_links();

// A data service from the links' factory; without one, a service raising
// on the links' signals (or on the process's when there are none).
boost::shared_ptr<TeCore::Svc::MessageService> new_message_service();
boost::shared_ptr<TeCore::Svc::ContactService> new_contact_service();

}  // namespace TeGui
