#pragma once

#include "controls/control_state.h"
#include "engine/events/behavior.h"
#include "engine/layout/page_layout.h"

namespace engine::controls {

// What an htmlarea has selected: from the anchor (where the selection
// began) to the focus, in positions of its laid-out text.
struct HtmlAreaState : ControlState {
  layout::PageLayout::TextPoint anchor, focus;
  bool dragging = false;
  bool has_selection() const { return anchor != focus; }
};

// Rich text shown read-only (a message bubble): its value is its text. The
// user selects with the main button (press and drag), with Shift and the
// arrows, Home and End, or all of it with Ctrl+A or the menu's select all;
// Ctrl+C or the menu's copy puts the selected text on the clipboard, the
// whole text when nothing is selected.
class HtmlAreaBehavior : public events::Behavior {
 public:
  explicit HtmlAreaBehavior(events::BehaviorRegistry& registry);
  bool on_mouse(const dom::Element& self, events::MouseEvent& event) override;
  bool on_key(const dom::Element& self, events::KeyEvent& event) override;
  bool on_event(const dom::Element& self, events::BehaviorEvent& event) override;
  bool on_method_call(const dom::Element& self, events::MethodCall& call) override;

 private:
  bool control_key(const dom::Element& self, unsigned key);
};

}  // namespace engine::controls
