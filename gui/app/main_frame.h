#pragma once
// The main frame: hides instead of closing, runs the exit and sign-out
// commands, and joins the core's signals (through the GUI dispatch for the
// ready signal; session and lifecycle signals drive the tray and the exit on
// update). Its window is one of the host's: the main view's page lives in it.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <functional>
#include <memory>

#include "base/frame_rect.h"
#include "base/gui_dispatch.h"
#include "engine/host/window_host.h"
#include "main/main_view.h"
#include "tecore/session/actions.h"
#include "tecore/session/session_manager.h"
#include "tecore/session/signal_manager.h"

namespace TeGui {

// What the frame hands to the parts it hosts.
struct frame_parts {
  std::function<void()> close_thread_windows;                     // main view
  std::function<void(int action, const boost::any&)> tray_state;  // tray icon
  std::function<void()> close_tray;
  std::function<void()> show_about;
  // Whether a notification area shows the tray icon; unset counts as shown.
  std::function<bool()> tray_shown;
  // Where the main view's web pages find "register-ctrl"; null for the global registry.
  engine::events::BehaviorRegistry* behaviors = nullptr;
};

class main_frame {
 public:
  static constexpr int kExitCode = 1;

  // Joins the signals and the session of core() as they are now.
  main_frame(engine::host::WindowHost& windows, gui_dispatch& dispatch, frame_parts parts = {});
  ~main_frame();
  main_frame(const main_frame&) = delete;
  main_frame& operator=(const main_frame&) = delete;

  // Makes the frame's window (hidden, at `placement`), the wake target of
  // the GUI dispatch, the main view in it, and connects the signals. False
  // when no window could be made.
  bool create(const rect& placement);
  void show();
  engine::loop::WindowId window() const { return window_; }
  // The main view's page.
  engine::page::PageView* page() const { return windows_.page(window_); }
  MainView* view() const { return view_.get(); }

  // GUI thread: hide, sign out, close conversations, announce, destroy.
  void exit();
  void sign_out();

 private:
  std::intptr_t proc(const engine::loop::Message& message);
  void on_command(unsigned id);
  std::intptr_t on_close();
  // Into the tray, or minimised where no notification area shows the icon.
  void hide();
  bool tray_shown() const { return !parts_.tray_shown || parts_.tray_shown(); }
  void on_destroy();
  void on_session_signal(int action, const boost::any& value);

  engine::host::WindowHost& windows_;
  engine::loop::MessageLoop& loop_;
  gui_dispatch& dispatch_;
  TeCore::Svc::SignalManager& signals_;
  TeCore::Svc::session_manager& sessions_;
  frame_parts parts_;
  engine::loop::WindowId window_ = 0;
  std::unique_ptr<MainView> view_;
  bool quitting_ = false;
  boost::signals2::scoped_connection lifecycle_;
  boost::signals2::scoped_connection session_;
};

}  // namespace TeGui
