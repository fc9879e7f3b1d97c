#pragma once
// A registered name whose control is not written yet: pages can bind it and
// it handles nothing. Each control replaces its placeholder in
// app/behavior_registration.cpp when it is written.

#include "engine/events/behavior.h"

namespace TeGui {

class placeholder_behavior : public engine::events::Behavior {
 public:
  using Behavior::Behavior;
};

}  // namespace TeGui
