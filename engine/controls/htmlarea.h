#pragma once

#include "engine/events/behavior.h"

namespace engine::controls {

// Rich text shown read-only (a message bubble): its value is its text, and
// Ctrl+C with the focus on it copies that text.
class HtmlAreaBehavior : public events::Behavior {
 public:
  explicit HtmlAreaBehavior(events::BehaviorRegistry& registry);
  bool on_key(const dom::Element& self, events::KeyEvent& event) override;
  bool on_method_call(const dom::Element& self, events::MethodCall& call) override;
};

}  // namespace engine::controls
