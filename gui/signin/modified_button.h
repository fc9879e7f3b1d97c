#pragma once
// "modified-button": a press of the main button acts at once as a button
// click, with the keyboard modifiers as the click's reason (Shift ranges in
// the message list's check marks).

#include "engine/events/behavior.h"

namespace TeGui {

class ModifiedButton : public engine::events::Behavior {
 public:
  explicit ModifiedButton(engine::events::BehaviorRegistry& registry);
  bool on_mouse(const engine::dom::Element& self, engine::events::MouseEvent& event) override;
};

}  // namespace TeGui
