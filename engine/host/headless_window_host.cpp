/*
 * Counts flash requests per window for later reading, and turns a resize into a move to the
 * window's current position, so the size rules of move apply.
 */
#include "engine/host/headless_window_host.h"

#include <algorithm>

namespace engine::host {

HeadlessWindowHost::~HeadlessWindowHost() {
  // Owner 0 selects the top-level windows; destroy takes the windows they own along.
  for (WindowId window : owned_windows(0)) destroy(window);
}

void HeadlessWindowHost::flash(WindowId window) {
  // The window manager leaves the window in front alone.
  if (exists(window) && active_window() != window) ++flashes_[window];
}

int HeadlessWindowHost::flash_count(WindowId window) const {
  auto it = flashes_.find(window);
  return it == flashes_.end() ? 0 : it->second;
}

void HeadlessWindowHost::resize(WindowId window, layout::Size size) {
  layout::Rect r = rect(window);
  move(window, {r.x, r.y, size.width, size.height});
}

}  // namespace engine::host
