/*
 * Reads the standard monotonic clock, cut down to whole Millis.
 */
#include "engine/loop/clock.h"

namespace engine::loop {

Millis SteadyClock::now() const {
  return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace engine::loop
