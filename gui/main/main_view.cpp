/*
 * Ties the frame to its parts: window messages, page events and timers that reach the view are
 * passed on to the part that answers them. The view's work runs from create() to destroy(), which
 * is called both on the frame's destroy message and from the destructor, and does nothing once the
 * frame's window is gone. In handle(), size and destroy are acted on yet reported as not taken.
 */
#include "main/main_view.h"

#include "base/core_links.h"
#include "base/window_messages.h"
#include "tecore/model/number_key.h"
#include "tecore/settings/globals.h"
#include "views/page_ids.h"

namespace TeGui {

MainView::MainView(engine::host::WindowHost& windows, engine::loop::WindowId frame,
                   engine::events::BehaviorRegistry& behaviors, main_view_seams seams)
    : windows_(windows),
      frame_(frame),
      seams_(std::move(seams)),
      page_(windows, frame, *this),
      openers_(windows, frame, behaviors, seams_),
      update_(seams_, page_),
      road_(windows, frame, seams_, page_, openers_, update_),
      events_(page_, openers_) {}

MainView::~MainView() { destroy(); }

// The signals are connected before the automatic sign-in starts, so that its outcome is heard;
// compact mode is reset last, when a page is loaded.
void MainView::create() {
  road_.connect();
  openers_.create();
  page_.load(PAGE_SIGN_IN);
  road_.start_automatic_sign_in();
  page_.reset_compact_mode();
}

void MainView::destroy() {
  if (!windows_.exists(frame_)) return;
  // The outer frame, as the frame is created at it next time.
  engine::layout::Rect placed = windows_.outer_rect(frame_);
  // The history takes edges, not a size: x 100 with width 800 is stored as left 100, right 900.
  core().history->set_main_rect(placed.x, placed.y, placed.x + placed.width, placed.y + placed.height);
  road_.disconnect();
  openers_.destroy();
  page_.detach();
}

bool MainView::handle(const engine::loop::Message& message) {
  switch (message.message) {
    case WM_OPEN_CONVERSATION: {
      // The full number travels: a reply must not go to its 11-unit key.
      const auto* number = reinterpret_cast<const std::u16string*>(message.wparam);
      if (!number) return true;
      thread_target target;
      target.key = TeCore::Mdl::number_key(*number);
      target.number = *number;
      openers_.open_thread_window(target, engine::host::ShowState::normal);
      return true;
    }
    case WM_CONVERSATION_CLOSED:
      openers_.on_thread_closed();
      return true;
    case WM_COMPOSE:
      if (message.wparam != 0)
        openers_.compose_text(*reinterpret_cast<const std::u16string*>(message.wparam));
      return true;
    case engine::host::kSizeMessage:
      page_.on_size();
      return false;
    case engine::host::kDestroyMessage:
      destroy();
      return false;
    default:
      return false;
  }
}

bool MainView::on_event(const engine::dom::Element& /*self*/, engine::events::BehaviorEvent& event) {
  return events_.on_event(event);
}

bool MainView::on_timer(const engine::dom::Element& /*self*/, unsigned id) { return road_.on_timer(id); }

}  // namespace TeGui
