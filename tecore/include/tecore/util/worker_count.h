#pragma once
// The threads of the core that nobody joins (service operations whose thread
// the GUI detaches, push dispatch threads): each is counted from its making to its end,
// so that shutdown can give them a bounded time to finish before the
// process-wide objects they use are destroyed.

#include <chrono>
#include <cstddef>

namespace TeCore::Util {

// Counts one worker as running while the object lives.
class worker_scope {
 public:
  worker_scope();
  ~worker_scope();
  worker_scope(const worker_scope&) = delete;
  worker_scope& operator=(const worker_scope&) = delete;
};

std::size_t running_workers();

// Waits (in real time: shutdown is not a back-off) until no worker runs or
// `limit` has passed; true when none runs.
bool wait_for_workers(std::chrono::milliseconds limit);

}  // namespace TeCore::Util
