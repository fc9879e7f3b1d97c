/*
 * Takes one attachment out of its node's handler list and notifies the handler, at most once: a
 * second call finds the attachment inactive.
 */
#include "events/attachment.h"

#include <algorithm>

#include "engine/dom/element.h"

namespace engine::events {

void detach_attachment(const std::shared_ptr<Attachment>& attachment) {
  // The strong reference keeps the node alive until `detached` returns.
  dom::NodePtr owner = attachment->owner.lock();
  if (owner) {
    if (auto* list = handlers_of(*owner))
      list->erase(std::remove(list->begin(), list->end(), attachment), list->end());
  }
  if (!attachment->active) return;
  attachment->active = false;
  attachment->handler->detached(owner ? dom::Element(owner) : dom::Element());
}

}  // namespace engine::events
