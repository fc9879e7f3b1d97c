#pragma once
// How the GUI reaches the core: the signal queue and the session it shows,
// and the factory of the per-request sign-in service. The program links
// these to the core's process-wide objects at start-up; the test bench links
// its own, with recording doubles. Controls ask here instead of naming the
// process-wide objects, so that each test gets a fresh core.

#include <boost/shared_ptr.hpp>
#include <functional>

#include "tecore/services/login_service.h"
#include "tecore/session/session_manager.h"
#include "tecore/session/signal_manager.h"

namespace TeGui {

struct core_links {
  TeCore::Svc::SignalManager* signals = nullptr;
  TeCore::Svc::session_manager* sessions = nullptr;
  std::function<boost::shared_ptr<TeCore::Svc::LoginService>()> make_login_service;
};

// The links of the running program (GUI thread).
core_links& core();

}  // namespace TeGui
