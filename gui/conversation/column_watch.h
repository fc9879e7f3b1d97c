#pragma once
// Keeps the newest bubble of a conversation in sight while the reader is
// at it: attached to the scrolling column and to the bubble column inside
// it, it hears their sizes change (a window settling to its size, a bubble
// added, a note shown, text laid out again) and scrolls the newest bubble
// into view again. The reader's own wheel or scroll leaves the column
// where the reader puts it, until the view follows the newest again.

#include "engine/dom/element.h"
#include "engine/events/event_handler.h"

namespace TeGui {

class column_watch : public engine::events::EventHandler {
 public:
  column_watch();
  ~column_watch() override;

  // `scroller` scrolls, `column` holds the bubbles.
  void watch(const engine::dom::Element& scroller, const engine::dom::Element& column);
  void stop();

  // Scrolls the newest bubble into view and keeps it there.
  void follow_newest();
  // The reader is elsewhere (a history page, a message asked for).
  void leave() { following_ = false; }
  bool following() const { return following_; }

  bool on_size(const engine::dom::Element& self) override;
  bool on_mouse(const engine::dom::Element& self, engine::events::MouseEvent& event) override;
  bool on_scroll(const engine::dom::Element& self, engine::events::ScrollEvent& event) override;

 private:
  void scroll_to_newest();

  engine::dom::Element scroller_;
  engine::dom::Element column_;
  bool following_ = false;
};

}  // namespace TeGui
