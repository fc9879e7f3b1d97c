#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dom/node.h"
#include "engine/events/event_handler.h"

namespace engine::events {

class Behavior;

// One handler attached to one element or window. `behavior` names the style
// rule's behavior that bound it, empty when code attached it. An attachment
// turns inactive before its handler hears `detached`, so a dispatch under
// way skips it from then on.
struct Attachment {
  EventHandler* handler = nullptr;
  unsigned mask = 0;
  std::string behavior;
  bool active = true;
  std::weak_ptr<dom::Node> owner;  // empty for window handlers
  Behavior* bound_by = nullptr;    // the registered behavior that made the handler
};

using AttachmentList = std::vector<std::shared_ptr<Attachment>>;

// The events layer's record beside an element: its handlers in attach order.
struct NodeHandlers : dom::NodeData {
  static constexpr dom::Layer kLayer = dom::Layer::events;
  AttachmentList list;
};

// The handlers of a node, or null when it has none.
inline AttachmentList* handlers_of(const dom::Node& node) {
  auto* data = node.find_data<NodeHandlers>();
  return data ? &data->list : nullptr;
}

// A copy of a node's handlers, for a walk that handlers may change.
inline AttachmentList handlers_copy(const dom::Node& node) {
  auto* list = handlers_of(node);
  return list ? *list : AttachmentList{};
}

// Takes the attachment off its element and, when it was still active, tells
// its handler `detached` (after which a per-element handler may be gone).
void detach_attachment(const std::shared_ptr<Attachment>& attachment);

}  // namespace engine::events
