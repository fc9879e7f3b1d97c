#pragma once

#include "engine/controls/controls.h"
#include "engine/events/behavior.h"

namespace engine::controls {

// `input type=progress`: an integer value from 0 to the `maxvalue`
// attribute (100 when missing), starting from the `value` attribute.
class ProgressBehavior : public events::Behavior {
 public:
  explicit ProgressBehavior(events::BehaviorRegistry& registry);
  void attached(const dom::Element& self) override;
  bool on_method_call(const dom::Element& self, events::MethodCall& call) override;
};

struct ScrollBarState;

// `widget type=vscrollbar`: its range is set and read through methods 7 and
// 6. User actions (wheel over it; presses on its parts "prev", "next",
// "page-prev", "page-next" found by class; dragging its "slider"; on a bar
// without parts, which the engine draws, dragging the thumb and pressing the
// track above or below it) move the value and send the scroll event of the
// action (home 0 ... position 6) with the new value up the tree from the
// scroll bar.
class ScrollBarBehavior : public events::Behavior {
 public:
  explicit ScrollBarBehavior(events::BehaviorRegistry& registry);
  bool on_mouse(const dom::Element& self, events::MouseEvent& event) override;
  bool on_key(const dom::Element& self, events::KeyEvent& event) override;
  bool on_method_call(const dom::Element& self, events::MethodCall& call) override;

  // The value the command leads to, kept within the range.
  static int next_value(const ScrollBarValues& range, events::ScrollCommand command, int position);

 private:
  void act(const dom::Element& self, events::ScrollCommand command, int position = 0);
  bool press_track(const dom::Element& self, ScrollBarState& state, int y);
};

}  // namespace engine::controls
