/*
 * Turns a context-menu click into the key an editor already handles: callers test first that the
 * click is theirs, then look up its key, 0 meaning none.
 */
#include "controls/edit_commands.h"

#include "engine/events/key_codes.h"

namespace engine::controls {

unsigned edit_menu_key(const dom::Element& item) {
  std::string id = item.attribute("id");
  if (id == "11") return events::kVkX;
  if (id == "12") return events::kVkC;
  if (id == "13") return events::kVkV;
  if (id == "14") return events::kVkA;
  return 0;
}

bool is_own_menu_click(const dom::Element& self, const events::BehaviorEvent& event) {
  return event.cmd == events::kMenuItemClick && !event.sinking() && event.source == self;
}

}  // namespace engine::controls
