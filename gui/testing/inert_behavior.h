#pragma once
// A behavior that binds a name and handles nothing: the stand-in for a
// control a test leaves out.

#include "engine/events/behavior.h"

namespace TeGui::testing {

class inert_behavior : public engine::events::Behavior {
 public:
  using Behavior::Behavior;
};

}  // namespace TeGui::testing
