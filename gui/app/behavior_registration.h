#pragma once
// Every behavior of the program is created here, by explicit calls, so that
// none depends on a static initialiser that the linker may drop.

#include <memory>
#include <vector>

#include "engine/events/behavior.h"

namespace TeGui {

// Owns a group of registered behaviors; they leave the registry, newest
// first, when the group is destroyed.
class behavior_set {
 public:
  behavior_set() = default;
  ~behavior_set();
  behavior_set(const behavior_set&) = delete;
  behavior_set& operator=(const behavior_set&) = delete;

  // Keeps `behavior`, unless its name is one of the engine's own controls
  // ("tabs", "splitter", "edit" ...): a page's registry is searched before
  // the built-ins, so such a behavior would hide the working control. A
  // refused behavior is destroyed at once, which takes it out of the
  // registry again; false then.
  bool add(std::unique_ptr<engine::events::Behavior> behavior);
  std::size_t size() const { return behaviors_.size(); }

 private:
  std::vector<std::unique_ptr<engine::events::Behavior>> behaviors_;
};

// The shared behaviors pages bind, registered before the frame exists.
std::unique_ptr<behavior_set> register_behaviors(
    engine::events::BehaviorRegistry& registry = engine::events::BehaviorRegistry::global());
// "resource", "login-ctrl", "register-ctrl", "modified-button", in that order.
std::unique_ptr<behavior_set> runtime_behaviors(
    engine::events::BehaviorRegistry& registry = engine::events::BehaviorRegistry::global());

}  // namespace TeGui
