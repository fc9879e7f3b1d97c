#include "status/toast_view.h"

#include "engine/page/page_view.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

toast_view::toast_view(engine::host::WindowHost& host) : host_(host) {}

toast_view::~toast_view() {
  if (exists()) host_.destroy(window_);
}

engine::loop::WindowId toast_view::create_window() {
  if (exists()) return window_;
  engine::host::WindowParams params;
  params.title = kToastWindowName;
  params.style = kStyle;
  return host_.create(params, [this](const engine::loop::Message& m) { return proc(m); });
}

// Every other message, kShowMessage included, is taken with no handling:
// nothing but the toast itself shows or hides it.
std::intptr_t toast_view::proc(const engine::loop::Message& message) {
  if (message.message == engine::host::kCreateMessage) created(message.window);
  if (message.message == engine::host::kDestroyMessage) destroyed();
  return 0;
}

void toast_view::created(engine::loop::WindowId window) {
  window_ = window;
  engine::page::PageView& page = *host_.page(window);
  load_page(page, PAGE_TOAST);
  root_ = page.root();
  if (root_.is_valid()) page.attach_handler(root_, this, engine::events::kAllGroups);
}

void toast_view::destroyed() {
  if (root_.is_valid()) host_.page(window_)->detach_handler(root_, this);
  root_ = {};
  window_ = 0;
}

}  // namespace TeGui
