#include "tecore/util/worker_count.h"

#include <condition_variable>
#include <mutex>

namespace TeCore::Util {
namespace {

// Built on first use and never destroyed: a worker may still leave its scope
// while the process ends.
struct worker_counter {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t running = 0;
};

worker_counter& counter() {
  static auto* instance = new worker_counter;
  return *instance;
}

}  // namespace

worker_scope::worker_scope() {
  std::lock_guard<std::mutex> lock(counter().mutex);
  ++counter().running;
}

worker_scope::~worker_scope() {
  std::lock_guard<std::mutex> lock(counter().mutex);
  --counter().running;
  counter().changed.notify_all();
}

std::size_t running_workers() {
  std::lock_guard<std::mutex> lock(counter().mutex);
  return counter().running;
}

bool wait_for_workers(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(counter().mutex);
  return counter().changed.wait_for(lock, limit, [] { return counter().running == 0; });
}

}  // namespace TeCore::Util
