#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/event_handler.h"

namespace engine::events {

class Behavior;
struct Attachment;

// The named behaviors that style rules bind with `behavior: name`. A newer
// registration of a name hides an older one; lookups are exact and
// case-sensitive.
class BehaviorRegistry {
 public:
  // The process-wide registry that behaviors join by default.
  static BehaviorRegistry& global();
  void add(Behavior* behavior);
  void remove(Behavior* behavior);
  Behavior* find(std::string_view name) const;

 private:
  std::vector<Behavior*> behaviors_;  // oldest first; searched from the newest
};

// A registered behavior. The shared form serves every element that binds the
// name with this one object; override `create` to make one handler per element.
// Destroying a behavior detaches every handler it bound that is still attached.
class Behavior : public EventHandler {
 public:
  Behavior(std::string name, unsigned subscription, BehaviorRegistry& registry = BehaviorRegistry::global());
  ~Behavior() override;

  const std::string& name() const { return name_; }
  // The handler to attach to `element`; the engine never deletes it.
  virtual EventHandler* create(const dom::Element& /*element*/) { return this; }

  // Internal: the page records each handler it bound through this behavior.
  void track(const std::shared_ptr<Attachment>& attachment);

 private:
  std::string name_;
  BehaviorRegistry& registry_;
  std::vector<std::weak_ptr<Attachment>> bound_;
};

// A handler made for one element that deletes itself when detached.
class ElementHandler : public EventHandler {
 public:
  using EventHandler::EventHandler;
  void detached(const dom::Element& /*self*/) override { delete this; }
};

// Registers `name` with a factory that makes a new T (usually an
// ElementHandler) for each element; T sets its own subscription.
template <typename T>
class InstanceBehavior : public Behavior {
 public:
  explicit InstanceBehavior(std::string name, BehaviorRegistry& registry = BehaviorRegistry::global())
      : Behavior(std::move(name), 0, registry) {}
  EventHandler* create(const dom::Element& /*element*/) override { return new T(); }
};

}  // namespace engine::events
