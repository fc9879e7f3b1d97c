#pragma once
// The outermost frame of a thread body the core starts. An exception that
// leaves a detached or kept thread ends the whole process through
// std::terminate, so every such body runs inside run_contained.

#include <utility>

namespace TeCore::Util {

// Runs `body`. An exception that escapes it (an interruption included) is
// handed to `report`, which tells about the failure the way the operation
// tells about its own failures; whatever escapes `report` is dropped, since
// nothing is left to tell.
template <class Body, class Report>
void run_contained(Body&& body, Report&& report) noexcept {
  try {
    std::forward<Body>(body)();
    return;
  } catch (...) {
  }
  try {
    std::forward<Report>(report)();
  } catch (...) {
  }
}

}  // namespace TeCore::Util
