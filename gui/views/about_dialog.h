#pragma once
// The About dialog: page 1008 in a modal window owned by the frame. Its
// button named "OK" (any case), Enter, Escape or the close box ends it.

#include "engine/events/event_handler.h"
#include "engine/host/window_host.h"
#include "engine/page/page_view.h"

namespace TeGui {

class about_dialog : public engine::events::EventHandler {
 public:
  static constexpr engine::layout::Size kSize{380, 300};

  explicit about_dialog(engine::host::WindowHost& windows);
  ~about_dialog() override;

  // Opens the dialog over `owner`, which takes no input until it ends.
  void open(engine::loop::WindowId owner);
  // Closes it; the window goes once the event that ended it is over.
  void end();
  bool is_open() const { return window_ != 0; }
  engine::loop::WindowId window() const { return window_; }
  engine::page::PageView* view() const { return windows_.page(window_); }

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
  bool on_key(const engine::dom::Element& self, engine::events::KeyEvent& event) override;

 private:
  std::intptr_t proc(const engine::loop::Message& message);

  engine::host::WindowHost& windows_;
  engine::loop::WindowId window_ = 0;
};

}  // namespace TeGui
