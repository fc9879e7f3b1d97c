// The session manager's handler is the first slot on the lifecycle signal:
// by the time the program's slot sees APP_EXITING, the session manager has
// already stopped starting anything new.

#include <cstdio>

#include "tecore/lifecycle/process_objects.h"
#include "tecore/lifecycle/shutdown.h"

using namespace TeCore::Svc;

int main() {
  int seen = -1;
  _signal_mgr.lifecycle_changed.connect([&](int action, boost::any) {
    if (action == APP_EXITING) seen = _session_mgr.is_shutting_down() ? 1 : 0;
  });
  if (_session_mgr.is_shutting_down()) return 2;
  _signal_mgr.signal_lifecycle_changed(APP_EXITING, 0);
  if (!TeCore::shutdown()) return 3;
  std::printf("session manager first: %d\n", seen);
  return 0;
}
