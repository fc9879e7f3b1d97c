#include "app/main_frame.h"

#include "app/window_messages.h"

namespace TeGui {

using engine::loop::Message;

main_frame::main_frame(engine::loop::MessageLoop& loop, gui_dispatch& dispatch,
                       TeCore::Svc::SignalManager& signals, TeCore::Svc::session_manager& sessions,
                       frame_surface& surface, frame_parts parts)
    : loop_(loop),
      dispatch_(dispatch),
      signals_(signals),
      sessions_(sessions),
      surface_(surface),
      parts_(std::move(parts)) {}

main_frame::~main_frame() {
  lifecycle_.disconnect();
  session_.disconnect();
  if (window_ != 0 && loop_.window_exists(window_)) loop_.destroy_window(window_);
}

void main_frame::create() {
  quitting_ = false;
  window_ = loop_.create_window([this](const Message& message) { return proc(message); });
  dispatch_.attach_frame(window_);
  auto slot = [this](int action, boost::any value) { on_session_signal(action, value); };
  lifecycle_ = signals_.lifecycle_changed.connect(slot);
  session_ = signals_.session_changed.connect(slot);
}

std::intptr_t main_frame::proc(const Message& message) {
  if (dispatch_.frame_message(message)) return 1;
  switch (message.message) {
    case WM_CLOSE:
      on_close();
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
    default:
      return 0;
  }
}

void main_frame::on_command(unsigned id) {
  switch (id) {
    case ID_OPEN_MAIN:
      surface_.show_normal();
      surface_.bring_to_front();
      break;
    case ID_HIDE_MAIN:
      loop_.post({window_, WM_CLOSE, 0, 0});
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

void main_frame::on_close() {
  if (quitting_) {
    on_destroy();
    return;
  }
  surface_.hide();
}

void main_frame::on_destroy() {
  if (parts_.close_tray) parts_.close_tray();
  lifecycle_.disconnect();
  session_.disconnect();
  loop_.destroy_window(window_);
  loop_.quit(kExitCode);
}

void main_frame::exit() {
  loop_.send({window_, WM_CLOSE, 0, 0});
  quitting_ = true;
  sessions_.logoff();
  if (parts_.close_thread_windows) parts_.close_thread_windows();
  signals_.signal_lifecycle_changed(TeCore::Svc::APP_EXITING, int{0});
  loop_.post({window_, WM_CLOSE, 0, 0});
}

void main_frame::sign_out() {
  sessions_.logoff();
  if (parts_.close_thread_windows) parts_.close_thread_windows();
}

void main_frame::on_session_signal(int action, const boost::any& value) {
  if (action == TeCore::Svc::UPDATE_INSTALLING) {
    // The exit touches GUI state: from another thread it is asked for.
    if (loop_.is_loop_thread())
      exit();
    else
      loop_.post({window_, WM_EXIT_REQUEST, 0, 0});
  }
  if (parts_.tray_state) parts_.tray_state(action, value);
}

}  // namespace TeGui
