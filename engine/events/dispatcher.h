#pragma once

#include <utility>
#include <vector>

#include "events/attachment.h"

namespace engine::events {

// Calls the handlers along the way of an event: window handlers and then the
// root down to the target while sinking, the target up to the root and then
// the window while bubbling. Handlers detached meanwhile are skipped. A
// handler that returns true marks the event handled; with `stop_when_handled`
// the walk ends there, otherwise the event goes on carrying the flag.
// `start` is where the way up begins: the target, or another element whose
// chain should hear about the target (a menu item's owner).
template <typename Event, typename Invoke>
bool dispatch_from(dom::Node* start, Event& event, const AttachmentList* window, unsigned group,
                   bool stop_when_handled, Invoke&& invoke) {
  std::vector<dom::NodePtr> path;
  for (dom::Node* node = start; node; node = node->parent) path.push_back(node->shared_from_this());
  if (path.empty()) return false;
  dom::Element root(path.back());
  auto visit = [&](AttachmentList list, const dom::Element& self) {
    for (const auto& attachment : list) {
      if (!attachment->active || !(attachment->mask & group) || !self.is_valid()) continue;
      if (invoke(*attachment->handler, self, event)) event.handled = true;
      if (event.handled && stop_when_handled) return true;
    }
    return false;
  };
  event.phase = Phase::sinking;
  if (window && visit(*window, root)) return true;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (visit(handlers_copy(**it), dom::Element(*it))) return true;
  }
  event.phase = Phase::bubbling;
  for (const auto& node : path) {
    if (visit(handlers_copy(*node), dom::Element(node))) return true;
  }
  if (window) visit(*window, root);
  return event.handled;
}

template <typename Event, typename Invoke>
bool dispatch(Event& event, const AttachmentList* window, unsigned group, bool stop_when_handled,
              Invoke&& invoke) {
  return dispatch_from(event.target.node(), event, window, group, stop_when_handled,
                       std::forward<Invoke>(invoke));
}

}  // namespace engine::events
