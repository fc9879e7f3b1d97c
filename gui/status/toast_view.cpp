#include "status/toast_view.h"

#include "base/element_settings.h"
#include "base/window_messages.h"
#include "common/page_template.h"
#include "engine/css/selection.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"
#include "views/page_ids.h"
#include "views/page_loading.h"
#include "views/toast_ids.h"

namespace TeGui {

namespace {

constexpr int kEdgeGap = 5;  // from the work area's right and bottom edges
constexpr int kExtraHeight = 20;

}  // namespace

toast_view::toast_view(engine::host::WindowHost& host) : host_(host) {}

toast_view::~toast_view() {
  if (exists()) host_.destroy(window_);
}

engine::loop::WindowId toast_view::create_window(engine::loop::WindowId main_frame) {
  if (exists()) return window_;
  main_frame_ = main_frame;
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
  if (message.message == engine::loop::kTimerMessage && message.wparam == kSlideTimer) on_slide_timer();
  return 0;
}

void toast_view::created(engine::loop::WindowId window) {
  window_ = window;
  engine::page::PageView& page = *host_.page(window);
  load_page(page, PAGE_TOAST);
  root_ = page.root();
  if (root_.is_valid()) page.attach_handler(root_, this, engine::events::kAllGroups);
  engine::dom::Element panel = engine::css::select_first(root_, "#toast-panel");
  if (panel.is_valid()) template_ = panel.outer_html();
}

void toast_view::destroyed() {
  if (root_.is_valid()) host_.page(window_)->detach_handler(root_, this);
  root_ = {};
  window_ = 0;
}

void toast_view::show_spam(const TeCore::Mdl::Message& message) {
  last_message_ = message;
  ++shown_;
  if (!exists() || !root_.is_valid()) return;
  engine::page::PageView& page = *host_.page(window_);
  engine::dom::Element body = engine::css::select_first(root_, "body");
  if (!body.is_valid()) return;
  // The whole number goes to the conversation: a reply must reach it, not
  // its 11-character key. Both places are escaped by the filler.
  std::string html = fill_template(std::string_view(template_), message.number, message.number);
  if (html.empty())
    body.set_text("");
  else
    body.set_inner_html(html);
  page.set_timer(root_, kHideTimer, kHideMs);
  slide_in();
}

void toast_view::slide_in() {
  host_.message_loop().set_timer(window_, kSlideTimer, 0);
  // Shown without the focus: the user is typing elsewhere.
  host_.show(window_, engine::host::ShowState::shown_no_activate);
  engine::layout::PageLayout& layout = host_.page(window_)->layout();
  const int width = layout.min_width();
  const int height = layout.min_height(width) + kExtraHeight;
  // The toast comes out of the work area's bottom edge and grows upwards:
  // no part of it is ever below that edge, over the notification area.
  full_height_ = height;
  remaining_ = height;
  on_slide_timer();
  if (remaining_ > 0) host_.message_loop().set_timer(window_, kSlideTimer, kSlideStepMs);
}

void toast_view::on_slide_timer() {
  remaining_ -= slide_step(remaining_);
  const engine::layout::Rect work = host_.work_area(window_);
  const int width = host_.page(window_)->layout().min_width();
  const int shown = full_height_ - remaining_;
  host_.move(window_,
             {work.x + work.width - width - kEdgeGap, work.y + work.height - kEdgeGap - shown, width, shown});
  if (remaining_ <= 0) host_.message_loop().set_timer(window_, kSlideTimer, 0);
}

bool toast_view::on_event(const engine::dom::Element& /*self*/, engine::events::BehaviorEvent& event) {
  if (event.sinking() || event.cmd != engine::events::kButtonClick) return false;
  switch (get_int_setting(event.target, "-btnid", -1)) {
    case kCloseToastButton:
      hide();
      return true;
    case kToastBodyButton: {
      std::u16string number = TeCore::utf8_to_utf16(setting_text(event.target, "-thread-no").value_or(""));
      if (!number.empty() && main_frame_ != 0)
        host_.message_loop().send(
            {main_frame_, WM_OPEN_CONVERSATION, reinterpret_cast<std::uintptr_t>(&number), 0});
      hide();
      return true;
    }
    default:
      return false;
  }
}

bool toast_view::on_timer(const engine::dom::Element& self, unsigned id) {
  if (id != kHideTimer) return false;
  host_.page(window_)->set_timer(self, kHideTimer, 0);
  hide();
  return true;
}

void toast_view::hide() {
  host_.message_loop().set_timer(window_, kSlideTimer, 0);
  host_.show(window_, engine::host::ShowState::hidden);
}

}  // namespace TeGui
