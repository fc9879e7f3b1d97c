#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/events/event_handler.h"

namespace engine::events {

// One handler attached to one element or window. `behavior` names the style
// rule's behavior that bound it, empty when code attached it. An attachment
// turns inactive before its handler hears `detached`, so a dispatch under
// way skips it from then on.
struct Attachment {
  EventHandler* handler = nullptr;
  unsigned mask = 0;
  std::string behavior;
  bool active = true;
};

using AttachmentList = std::vector<std::shared_ptr<Attachment>>;

}  // namespace engine::events
