// A signal raised before the program connected any slot waits in the queue
// and is delivered, once, by the first processSignals.

#include <cstdio>

#include "tecore/lifecycle/process_objects.h"
#include "tecore/lifecycle/shutdown.h"

using TeCore::Svc::_signal_mgr;

int main() {
  _signal_mgr.signalContactChanged(TeCore::Svc::CONTACTS_RESET, 5);
  int delivered = 0;
  _signal_mgr.contact_changed.connect([&](int action, boost::any value) {
    if (action == TeCore::Svc::CONTACTS_RESET && boost::any_cast<int>(value) == 5) ++delivered;
  });
  _signal_mgr.processSignals();
  _signal_mgr.processSignals();
  if (!TeCore::shutdown()) return 2;
  std::printf("delivered %d\n", delivered);
  return 0;
}
