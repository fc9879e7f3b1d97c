#pragma once
// The page in the main frame's window: the sign-in page (1000) or the main
// page (1001), with the main view's handler on its root. While the sign-in
// page shows in a window lower than kCompactHeight, its collapsible blocks
// fold (compact mode).

#include "engine/dom/element.h"
#include "engine/events/event_handler.h"
#include "engine/host/window_host.h"

namespace TeGui {

class frame_page {
 public:
  static constexpr int kCompactHeight = 675;

  frame_page(engine::host::WindowHost& windows, engine::loop::WindowId frame,
             engine::events::EventHandler& handler);
  frame_page(const frame_page&) = delete;
  frame_page& operator=(const frame_page&) = delete;

  engine::page::PageView& page() const;
  engine::dom::Element root() const { return root_; }
  // Loads the page with this id and attaches the handler to its root.
  void load(int page_id);
  bool loaded(int page_id) const;
  // Takes the handler off the page.
  void detach();
  // The main page was the last one loaded.
  bool main_page_shown() const { return main_page_shown_; }

  bool compact_mode() const { return compact_mode_; }
  // The frame's size changed: folds or unfolds the sign-in page.
  void on_size();
  // Starts unfolded, then fits the frame's height.
  void reset_compact_mode();

 private:
  void set_compact(bool compact);

  engine::host::WindowHost& windows_;
  engine::loop::WindowId frame_;
  engine::events::EventHandler& handler_;
  engine::dom::Element root_;
  bool main_page_shown_ = false;
  bool compact_mode_ = false;
};

}  // namespace TeGui
