#pragma once
// "search-input-ctrl": the search box above a list. Typing restarts a 250 ms
// pause; when it runs out the list beside the box (the first "[searchable]"
// under the box's parent) gets event 258 with the text. The box is busy, and
// shows its clear button (btnid 6), while it holds a searched text; clearing
// (the button or event 284) sends the empty text at once.

#include <string>

#include "engine/dom/element.h"
#include "engine/events/behavior.h"

namespace TeGui {

class search_input_ctrl : public engine::events::ElementHandler {
 public:
  static constexpr unsigned kPauseMs = 250;

  search_input_ctrl();

  void attached(const engine::dom::Element& self) override;
  bool on_timer(const engine::dom::Element& self, unsigned id) override;
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

 private:
  std::u16string text() const;
  void send_text(const std::u16string& text) const;
  void clear();

  engine::dom::Element element_;
  engine::dom::Element input_;
  engine::dom::Element target_;
};

}  // namespace TeGui
