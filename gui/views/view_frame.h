#pragma once
// What a view sees of the window that hosts it: the window's page, its
// title, rectangle and minimum tracking size, and a way to close it. A
// small value the view keeps for its lifetime, which ends before the
// window's.

#include <string>

#include "base/frame_rect.h"
#include "engine/host/window_host.h"
#include "views/dialog_sizes.h"

namespace TeGui {

// The title page windows carry until their view sets another (string 102).
std::string default_frame_title();

class view_frame {
 public:
  view_frame(engine::host::WindowHost& host, engine::loop::WindowId window) : host_(&host), window_(window) {}

  engine::host::WindowHost& host() const { return *host_; }
  engine::loop::WindowId window() const { return window_; }
  // The window's page; the view may use it until it is released.
  engine::page::PageView& page() const;

  void set_title(const std::string& title) const { host_->set_title(window_, title); }
  void set_min_track(min_size size) const { host_->set_min_track_size(window_, {size.width, size.height}); }
  // Where the window is: its outer frame, the rectangle it opens at again.
  rect window_rect() const;
  // Posts WM_CLOSE, so a close asked for inside an event finishes that event first.
  void post_close() const;

 private:
  engine::host::WindowHost* host_;
  engine::loop::WindowId window_;
};

}  // namespace TeGui
