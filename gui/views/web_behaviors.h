#pragma once
// The behaviors a web document may bind: a registry of its own that holds
// only forwarders to a few of the program's behaviors. Documents from the
// service's web host come over plain HTTP, so neither the page nor anyone on
// the path may bind "settings-ctrl", the contact editor or anything else of
// the program's through style.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/events/behavior.h"

namespace TeGui {

class web_behaviors {
 public:
  static constexpr std::string_view kAllowed[] = {"register-ctrl"};

  explicit web_behaviors(engine::events::BehaviorRegistry& program_behaviors);
  ~web_behaviors();
  web_behaviors(const web_behaviors&) = delete;
  web_behaviors& operator=(const web_behaviors&) = delete;

  engine::events::BehaviorRegistry& registry() { return registry_; }

 private:
  class forwarding_behavior;
  engine::events::BehaviorRegistry registry_;
  std::vector<std::unique_ptr<engine::events::Behavior>> forwarders_;
};

}  // namespace TeGui
