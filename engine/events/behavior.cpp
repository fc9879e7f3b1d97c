/*
 * Keeps a list of behaviors to be found by name, and ties each behavior's life to it: construction
 * registers, destruction unregisters and then detaches the attachments still alive. The registry
 * holds plain pointers and owns no behavior; a behavior holds its attachments weakly, so it does
 * not prolong them.
 */
#include "engine/events/behavior.h"

#include <algorithm>

#include "events/attachment.h"

namespace engine::events {

BehaviorRegistry& BehaviorRegistry::global() {
  static BehaviorRegistry registry;
  return registry;
}

void BehaviorRegistry::add(Behavior* behavior) { behaviors_.push_back(behavior); }

void BehaviorRegistry::remove(Behavior* behavior) {
  behaviors_.erase(std::remove(behaviors_.begin(), behaviors_.end(), behavior), behaviors_.end());
}

Behavior* BehaviorRegistry::find(std::string_view name) const {
  // Newest first: of two behaviors with one name the later wins, and removing it uncovers the
  // earlier.
  for (auto it = behaviors_.rbegin(); it != behaviors_.rend(); ++it) {
    if ((*it)->name() == name) return *it;
  }
  return nullptr;
}

Behavior::Behavior(std::string name, unsigned subscription, BehaviorRegistry& registry)
    : EventHandler(subscription), name_(std::move(name)), registry_(registry) {
  registry_.add(this);
}

Behavior::~Behavior() {
  registry_.remove(this);
  // Moved out first, so that a track() call made by a `detached` handler cannot change the list
  // being walked.
  auto bound = std::move(bound_);
  for (auto& weak : bound) {
    if (auto attachment = weak.lock()) detach_attachment(attachment);
  }
}

void Behavior::track(const std::shared_ptr<Attachment>& attachment) {
  // Forget attachments that are gone, so the list stays as long as the live ones.
  bound_.erase(std::remove_if(bound_.begin(), bound_.end(), [](const auto& w) { return w.expired(); }),
               bound_.end());
  bound_.push_back(attachment);
}

}  // namespace engine::events
