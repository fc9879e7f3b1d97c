#pragma once
// "quick-search": keys typed anywhere below its element go to one search
// box ("#quick-search-input"), and what that box holds goes to the list
// "#contacts" as a search (258). A text area keeps its keys, and so does a
// key with Shift, Ctrl or Alt.

#include "engine/events/behavior.h"

namespace TeGui {

class quick_search : public engine::events::Behavior {
 public:
  explicit quick_search(engine::events::BehaviorRegistry& registry);
  bool on_key(const engine::dom::Element& self, engine::events::KeyEvent& event) override;
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
};

}  // namespace TeGui
