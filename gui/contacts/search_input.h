#pragma once
// "search-input": the text box of the quick contact entry's picker. Taking
// the focus asks the picker to open its popup (281); losing it to a press
// outside the picker asks it to close (282). Both events bubble up to the
// picker; nothing is consumed.

#include "engine/events/behavior.h"

namespace TeGui {

class search_input : public engine::events::Behavior {
 public:
  explicit search_input(engine::events::BehaviorRegistry& registry);
  bool on_focus(const engine::dom::Element& self, engine::events::FocusEvent& event) override;
};

}  // namespace TeGui
