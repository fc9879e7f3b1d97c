#include "app/main_frame.h"

#include <malloc.h>

#include "base/core_links.h"
#include "base/string_table.h"
#include "base/window_messages.h"
#include "tecore/util/utf.h"

namespace TeGui {

using engine::loop::Message;

main_frame::main_frame(engine::host::WindowHost& windows, gui_dispatch& dispatch, frame_parts parts)
    : windows_(windows),
      loop_(windows.message_loop()),
      dispatch_(dispatch),
      signals_(*core().signals),
      sessions_(*core().sessions),
      parts_(std::move(parts)) {}

main_frame::~main_frame() {
  lifecycle_.disconnect();
  session_.disconnect();
  // Torn down with the program: the parts it would tell are going too.
  parts_ = {};
  quitting_ = true;
  if (window_ != 0) windows_.destroy(window_);
}

bool main_frame::create(const rect& placement) {
  quitting_ = false;
  engine::host::WindowParams params;
  params.title = TeCore::utf16_to_utf8(load_string(IDS_MAIN_TITLE));
  params.rect = {placement.left, placement.top, placement.right - placement.left,
                 placement.bottom - placement.top};
  params.min_track = {kFrameMinWidth, kFrameMinHeight};
  params.icon = "res:app.png";
  window_ = windows_.create(params, [this](const Message& message) { return proc(message); });
  if (window_ == 0) return false;
  dispatch_.attach_frame(window_);
  if (page()) {
    engine::events::BehaviorRegistry& behaviors =
        parts_.behaviors ? *parts_.behaviors : engine::events::BehaviorRegistry::global();
    view_ = std::make_unique<MainView>(windows_, window_, behaviors);
    view_->create();
    view_->keep_toast_clear_of(parts_.tray_area);
  }
  auto slot = [this](int action, boost::any value) { on_session_signal(action, value); };
  lifecycle_ = signals_.lifecycle_changed.connect(slot);
  session_ = signals_.session_changed.connect(slot);
  return true;
}

void main_frame::show() { windows_.show(window_, engine::host::ShowState::normal); }

std::intptr_t main_frame::proc(const Message& message) {
  if (dispatch_.frame_message(message)) return 1;
  if (view_ && view_->handle(message)) return 0;
  switch (message.message) {
    case WM_CLOSE:
      return on_close();
    case engine::host::kDestroyMessage:
      on_destroy();
      return 0;
    case WM_COMMAND:
      on_command(static_cast<unsigned>(message.wparam & 0xffff));
      return 0;
    case WM_EXIT_REQUEST:
      if (!quitting_) exit();
      return 0;
    case WM_SHOW_FRAME:
      on_command(ID_OPEN_MAIN);
      return 0;
    case WM_TRAY_SHOWN:
      // The icon was the only way back to a hidden frame.
      if (message.wparam == 0 && !quitting_ &&
          windows_.show_state(window_) == engine::host::ShowState::hidden)
        windows_.show(window_, engine::host::ShowState::minimized);
      return 0;
    default:
      return 0;
  }
}

void main_frame::on_command(unsigned id) {
  switch (id) {
    case ID_OPEN_MAIN:
      windows_.show(window_, engine::host::ShowState::normal);
      windows_.activate(window_);
      break;
    case ID_HIDE_MAIN:
      if (!quitting_) hide();
      break;
    case ID_SIGN_OUT:
      sign_out();
      break;
    case ID_ABOUT:
      if (parts_.show_about) parts_.show_about();
      break;
    case ID_EXIT:
      exit();
      break;
    default:
      break;
  }
}

// Closing hides the frame and it stays in the tray; only the exit lets the
// host destroy it. Where no notification area shows the icon, the frame is
// minimised instead, so that it can still be reached, and closing it while
// minimised (from the taskbar) ends the program.
std::intptr_t main_frame::on_close() {
  if (quitting_) return 0;
  if (!tray_shown() && windows_.show_state(window_) == engine::host::ShowState::minimized)
    loop_.post({window_, WM_EXIT_REQUEST, 0, 0});
  else
    hide();
  return engine::host::kKeepWindow;
}

void main_frame::hide() {
  windows_.show(window_, tray_shown() ? engine::host::ShowState::hidden : engine::host::ShowState::minimized);
  malloc_trim(0);  // a hidden program gives back what it freed
}

void main_frame::on_destroy() {
  if (parts_.close_tray) parts_.close_tray();
  lifecycle_.disconnect();
  session_.disconnect();
  if (view_) view_->destroy();
  view_.reset();
  window_ = 0;
  loop_.quit(kExitCode);
}

void main_frame::exit() {
  loop_.send({window_, WM_CLOSE, 0, 0});
  quitting_ = true;
  sessions_.logoff();
  if (view_) view_->close_thread_windows();
  if (parts_.close_thread_windows) parts_.close_thread_windows();
  signals_.signal_lifecycle_changed(TeCore::Svc::APP_EXITING, int{0});
  loop_.post({window_, WM_CLOSE, 0, 0});
}

void main_frame::sign_out() {
  sessions_.logoff();
  if (view_) view_->close_thread_windows();
  if (parts_.close_thread_windows) parts_.close_thread_windows();
}

void main_frame::on_session_signal(int action, const boost::any& value) {
  if (action == TeCore::Svc::UPDATE_INSTALLING) {
    // Raised on the update's worker: the exit and everything it touches
    // (the tray included) run on the GUI thread.
    loop_.post({window_, WM_EXIT_REQUEST, 0, 0});
    return;
  }
  if (parts_.tray_state) parts_.tray_state(action, value);
}

}  // namespace TeGui
