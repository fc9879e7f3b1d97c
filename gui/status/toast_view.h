#pragma once
// The toast (page 1005) in a popup window of its own, "ToastWnd": no frame,
// no taskbar entry, above the other windows, with a transparent background,
// owned by no window so that hiding or minimising the main window leaves it
// up. It tells the user that a received message was classed as spam: it
// slides up from below the work area's bottom right corner, hides after ten
// seconds or on its close button, and a click on its body opens the
// conversation with the sender in the main frame.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/events/event_handler.h"
#include "engine/host/window_host.h"
#include "tecore/model/message.h"

namespace TeGui {

inline constexpr char kToastWindowName[] = "ToastWnd";

class toast_view : public engine::events::EventHandler {
 public:
  static constexpr engine::host::WindowStyle kStyle{
      .decorated = false, .in_taskbar = false, .topmost = true, .transparent = true};
  static constexpr unsigned kSlideTimer = 0;  // window timer
  static constexpr unsigned kSlideStepMs = 33;
  static constexpr unsigned kHideTimer = 3;  // element timer on the root
  static constexpr unsigned kHideMs = 10000;

  // The host must outlive the view.
  explicit toast_view(engine::host::WindowHost& host);
  ~toast_view() override;
  toast_view(const toast_view&) = delete;
  toast_view& operator=(const toast_view&) = delete;

  // Creates the window hidden, with an empty rectangle; once only. A click
  // on the toast opens the conversation through `main_frame`.
  engine::loop::WindowId create_window(engine::loop::WindowId main_frame = 0);
  engine::loop::WindowId window() const { return window_; }
  bool exists() const { return window_ != 0; }

  // Where the tray icon is on the screen, when known: the toast keeps clear of it.
  void keep_clear_of(std::function<std::optional<engine::layout::Rect>()> area) {
    keep_clear_ = std::move(area);
  }

  // A received message the phone classed as spam.
  void show_message(const TeCore::Mdl::Message& message) { show_spam(message); }
  void show_spam(const TeCore::Mdl::Message& message);
  // How many toasts were asked for, and for which message last.
  int shown_count() const { return shown_; }
  const TeCore::Mdl::Message& last_message() const { return last_message_; }

  // One step of the slide: half the remaining distance, rounded up.
  static int slide_step(int remaining) { return (remaining + 1) / 2; }

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
  bool on_timer(const engine::dom::Element& self, unsigned id) override;

 private:
  std::intptr_t proc(const engine::loop::Message& message);
  void created(engine::loop::WindowId window);
  void destroyed();
  void slide_in();
  void on_slide_timer();
  void hide();
  int clear_bottom(int width, int height) const;

  engine::host::WindowHost& host_;
  engine::loop::WindowId window_ = 0;
  engine::loop::WindowId main_frame_ = 0;
  engine::dom::Element root_;
  std::string template_;
  std::function<std::optional<engine::layout::Rect>()> keep_clear_;
  int full_height_ = 0;
  int bottom_ = 0;     // of the slid-in toast, on the screen
  int remaining_ = 0;  // of the height still to come out
  TeCore::Mdl::Message last_message_;
  int shown_ = 0;
};

}  // namespace TeGui
