#pragma once
// The windows the main view opens and keeps: contacts manager, compose,
// settings, the web pages (registration, password reset), the toast and the
// conversations. Each opener brings up the window that is open already, or
// opens it at its place in the frame's work area.

#include <cstdint>
#include <string>

#include "common/thread_target.h"
#include "compose/send_view.h"
#include "contacts/edit_view.h"
#include "engine/host/window_host.h"
#include "main/main_view_seams.h"
#include "main/thread_windows.h"
#include "settings/settings_view.h"
#include "status/toast_view.h"
#include "views/html_window.h"

namespace TeGui {

class window_openers {
 public:
  window_openers(engine::host::WindowHost& windows, engine::loop::WindowId frame,
                 engine::events::BehaviorRegistry& behaviors, const main_view_seams& seams);
  window_openers(const window_openers&) = delete;
  window_openers& operator=(const window_openers&) = delete;

  // Makes the toast's window (the frame's WM_CREATE).
  void create();
  // Destroys every window it opened.
  void destroy();

  void show_contacts_manager();
  // Opens the contacts manager and hands it WM_CONTACTS_MANAGER with these
  // parameters (what to show, how).
  void show_contacts_manager(std::uintptr_t wparam, std::intptr_t lparam);
  // Closes the contacts manager by a posted close, if it is open.
  void close_contacts_manager();
  // Opens the compose window, or brings the open one up.
  void show_compose();
  // Opens the compose window with this text in its input.
  void compose_text(const std::u16string& text);
  void show_settings();
  // Opens the settings on the phone's part.
  void show_phone_settings();
  void show_register_page();
  void show_reset_password_page();

  void open_thread_window(thread_target target, engine::host::ShowState show);
  // A conversation window closed: forgets every entry whose window is gone.
  void on_thread_closed();
  void close_thread_windows();

  thread_windows& conversations() { return threads_; }
  toast_view& toast() { return toast_; }
  dialog_wnd<send_view>& compose() { return compose_; }
  dialog_wnd<edit_view>& contacts_manager() { return contacts_; }
  dialog_wnd<settings_view>& settings() { return settings_; }
  html_window& register_window() { return register_; }

 private:
  engine::layout::Rect work_area() const;
  engine::layout::Rect centred(int width, int height) const;
  template <typename Dialog>
  bool bring_up(Dialog& dialog);
  template <typename Dialog>
  void open(Dialog& dialog, engine::layout::Rect rect);

  engine::host::WindowHost& windows_;
  engine::loop::WindowId frame_;
  const main_view_seams& seams_;
  thread_windows threads_;
  dialog_wnd<edit_view> contacts_;
  dialog_wnd<send_view> compose_;
  toast_view toast_;
  dialog_wnd<settings_view> settings_;
  html_window register_;
  html_window reset_password_;
};

}  // namespace TeGui
