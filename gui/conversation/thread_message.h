#pragma once
// "thread-message": a click with the main button checks or unchecks the
// bubble it falls in and tells the bubble (296). One shared object; the
// click goes on to the other handlers.

#include "engine/events/behavior.h"

namespace TeGui {

class thread_message : public engine::events::Behavior {
 public:
  explicit thread_message(engine::events::BehaviorRegistry& registry);
  bool on_mouse(const engine::dom::Element& self, engine::events::MouseEvent& event) override;
};

}  // namespace TeGui
