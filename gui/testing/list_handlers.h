#pragma once
// For tests and benchmarks that look into a list's state: registers the
// list's handler type under its behavior name in place of the program's
// registration (the newest registration of a name wins), and remembers the
// handler each element got for as long as it lives. Register before the
// page binds its lists.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/element.h"
#include "engine/events/behavior.h"

namespace TeGui::testing {

template <class T>
class list_handlers : public engine::events::Behavior {
 public:
  list_handlers(std::string name, engine::events::BehaviorRegistry& registry)
      : Behavior(std::move(name), 0, registry) {}

  engine::events::EventHandler* create(const engine::dom::Element& element) override {
    auto* handler = new tracked(made_);
    made_->push_back({element.node_ptr(), handler});
    return handler;
  }

  // The live handler bound to `element`, or null.
  T* handler_for(const engine::dom::Element& element) const {
    for (const auto& made : *made_)
      if (made.element.lock() == element.node_ptr()) return made.handler;
    return nullptr;
  }

 private:
  struct binding {
    std::weak_ptr<engine::dom::Node> element;  // keeps no node alive
    T* handler;
  };
  using bindings = std::vector<binding>;

  // The list's own handler, which takes itself off the record when deleted.
  class tracked final : public T {
   public:
    explicit tracked(const std::shared_ptr<bindings>& record) : record_(record) {}
    ~tracked() override {
      if (auto record = record_.lock())
        std::erase_if(*record, [this](const binding& made) { return made.handler == this; });
    }

   private:
    std::weak_ptr<bindings> record_;
  };

  std::shared_ptr<bindings> made_ = std::make_shared<bindings>();
};

}  // namespace TeGui::testing
