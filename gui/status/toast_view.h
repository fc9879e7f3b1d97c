#pragma once
// The toast (page 1005) in a popup window of its own, "ToastWnd": no frame,
// no taskbar entry, above the other windows, with a transparent background,
// owned by no window so that hiding the main window leaves it up. The shell:
// the window and its page; what it shows and how it slides in comes with the
// toast's work.

#include <cstdint>

#include "engine/events/event_handler.h"
#include "engine/host/window_host.h"
#include "tecore/model/message.h"

namespace TeGui {

inline constexpr char kToastWindowName[] = "ToastWnd";

class toast_view : public engine::events::EventHandler {
 public:
  static constexpr engine::host::WindowStyle kStyle{
      .decorated = false, .in_taskbar = false, .topmost = true, .transparent = true};

  // The host must outlive the view.
  explicit toast_view(engine::host::WindowHost& host);
  ~toast_view() override;
  toast_view(const toast_view&) = delete;
  toast_view& operator=(const toast_view&) = delete;

  // Creates the window hidden, with an empty rectangle; once only.
  engine::loop::WindowId create_window();
  engine::loop::WindowId window() const { return window_; }
  bool exists() const { return window_ != 0; }

  // The entry point for a received message the phone classed as spam; the
  // toast's work shows it. Until then the toast only keeps it.
  void show_message(const TeCore::Mdl::Message& message) {
    last_message_ = message;
    ++shown_;
  }
  int shown_count() const { return shown_; }
  const TeCore::Mdl::Message& last_message() const { return last_message_; }

 private:
  std::intptr_t proc(const engine::loop::Message& message);
  void created(engine::loop::WindowId window);
  void destroyed();

  engine::host::WindowHost& host_;
  engine::loop::WindowId window_ = 0;
  engine::dom::Element root_;
  TeCore::Mdl::Message last_message_;
  int shown_ = 0;
};

}  // namespace TeGui
