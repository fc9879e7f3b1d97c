#pragma once
// "resource": fills an element with the localized text of its key (the
// attribute "key", else the style "-key"). Pages bind it through the class
// "res"; an unknown key leaves the text written in the page.

#include "engine/events/behavior.h"

namespace TeGui {

class ResourceBehavior : public engine::events::Behavior {
 public:
  explicit ResourceBehavior(
      engine::events::BehaviorRegistry& registry = engine::events::BehaviorRegistry::global());
  void attached(const engine::dom::Element& element) override;
};

}  // namespace TeGui
