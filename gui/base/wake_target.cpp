/*
 * One mutex guards the loop and window as a pair, so post never mixes old and new targets.
 */
#include "base/wake_target.h"

namespace TeGui {

void wake_target::set(engine::loop::MessageLoop& loop, engine::loop::WindowId window) {
  std::lock_guard lock(mutex_);
  loop_ = &loop;
  window_ = window;
}

void wake_target::clear() {
  std::lock_guard lock(mutex_);
  loop_ = nullptr;
  window_ = 0;
}

bool wake_target::post(unsigned message) const {
  std::lock_guard lock(mutex_);
  if (!loop_) return false;
  loop_->post({window_, message, 0, 0});
  // True even if the loop's own post failed; its outcome isn't checked.
  return true;
}

}  // namespace TeGui
