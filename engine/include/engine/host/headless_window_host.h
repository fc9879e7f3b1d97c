#pragma once

#include <map>

#include "engine/host/window_host.h"

namespace engine::host {

// Windows without a window system, for tests: every change is only
// recorded. The work area is a fixed rectangle the test may set; `resize`
// plays the user dragging a window's border (the minimum tracking size
// holds), and flashes are counted.
class HeadlessWindowHost : public WindowHost {
 public:
  using WindowHost::WindowHost;
  ~HeadlessWindowHost() override;

  layout::Rect work_area(WindowId) const override { return work_area_; }
  void set_work_area(layout::Rect area) { work_area_ = area; }
  // The frame a window manager adds around each client area; none unless set.
  void set_frame_extra(layout::Size extra) { frame_extra_ = extra; }
  layout::Rect outer_rect(WindowId window) const override {
    layout::Rect r = rect(window);
    return {r.x, r.y, r.width + frame_extra_.width, r.height + frame_extra_.height};
  }
  void flash(WindowId window) override;
  int flash_count(WindowId window) const;

  // The user drags the border: the size is clamped by the window manager
  // to the minimum tracking size before the window hears of it.
  void resize(WindowId window, layout::Size size);
  // The user clicks the close box.
  void click_close(WindowId window) { close(window); }

 protected:
  void platform_create(WindowId, const Record&) override {}
  void platform_destroy(WindowId window) override { flashes_.erase(window); }
  void platform_show(WindowId, ShowState, bool) override {}
  void platform_set_title(WindowId, const std::string&) override {}
  void platform_move(WindowId, layout::Rect) override {}
  void platform_set_min_track(WindowId, layout::Size) override {}

 private:
  layout::Rect work_area_{0, 0, 1920, 1040};
  layout::Size frame_extra_;
  std::map<WindowId, int> flashes_;
};

}  // namespace engine::host
