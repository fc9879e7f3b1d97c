#include "views/web_behaviors.h"

#include <string>

namespace TeGui {

using namespace engine::events;

// Binds the program's behavior of the same name, looked up when an element binds it.
class web_behaviors::forwarding_behavior : public Behavior {
 public:
  forwarding_behavior(std::string_view name, BehaviorRegistry& source, BehaviorRegistry& target)
      : Behavior(std::string(name), kAllGroups, target), source_(source) {}
  EventHandler* create(const engine::dom::Element& element) override {
    Behavior* behavior = source_.find(name());
    return behavior ? behavior->create(element) : nullptr;
  }

 private:
  BehaviorRegistry& source_;
};

web_behaviors::web_behaviors(BehaviorRegistry& program_behaviors) {
  for (std::string_view name : kAllowed)
    forwarders_.push_back(std::make_unique<forwarding_behavior>(name, program_behaviors, registry_));
}

web_behaviors::~web_behaviors() = default;

}  // namespace TeGui
