/*
 * Winds the process down in a fixed order: the session manager, the push channel and a running
 * download are told to stop first, then their threads are waited for, then settings and history
 * are saved.
 */
#include "tecore/lifecycle/shutdown.h"

#include <algorithm>

#include "lifecycle/session_wiring.h"
#include "tecore/lifecycle/process_objects.h"
#include "tecore/services/update_service.h"
#include "tecore/util/worker_count.h"

namespace TeCore {
namespace {

std::chrono::milliseconds time_left(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace

bool shutdown(std::chrono::milliseconds grace) {
  const auto deadline = std::chrono::steady_clock::now() + grace;
  Svc::_session_mgr.shutdown();
  process_wiring().stop_push();
  Svc::update_service::cancel_running_download();
  // Both waits share one deadline: with a grace of 5000 ms, a join that takes 3000 leaves the
  // workers about 2000.
  const bool logins_done = process_wiring().join_login_threads(time_left(deadline));
  const bool workers_done = Util::wait_for_workers(time_left(deadline));
  // Saving does not depend on the waits, so a timeout still reaches it.
  _setting.save();
  _history.save();
  return logins_done && workers_done;
}

}  // namespace TeCore
