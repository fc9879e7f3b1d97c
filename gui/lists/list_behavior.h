#pragma once
// Registers a list under its behavior name with a handler of type `T` (a
// `virtual_list`) made for each element that binds the name, so that two
// lists on one page, or a list and the one that replaced it, never share
// their state. The handler deletes itself when its element lets it go.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/element.h"
#include "engine/events/behavior.h"

namespace TeGui {

template <class T>
class list_behavior : public engine::events::Behavior {
 public:
  explicit list_behavior(std::string name,
                         engine::events::BehaviorRegistry& registry = engine::events::BehaviorRegistry::global())
      : Behavior(std::move(name), 0, registry) {}

  engine::events::EventHandler* create(const engine::dom::Element& element) override {
    std::erase_if(bound_, [](const binding& b) { return b.life.expired(); });
    auto* handler = new T();
    bound_.push_back({element.node_ptr(), handler->life(), handler});
    return handler;
  }

  // The live handler bound to `element`, or null: for tests and benchmarks,
  // which look into a list's state.
  T* handler_for(const engine::dom::Element& element) const {
    for (const auto& b : bound_)
      if (!b.life.expired() && b.element.lock() == element.node_ptr()) return b.handler;
    return nullptr;
  }

 private:
  struct binding {
    std::weak_ptr<engine::dom::Node> element;  // the binding keeps no node alive
    std::weak_ptr<const void> life;
    T* handler;
  };
  std::vector<binding> bound_;
};

}  // namespace TeGui
