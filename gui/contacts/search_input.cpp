#include "contacts/search_input.h"

#include "base/app_events.h"
#include "contacts/picker_area.h"
#include "engine/page/page_view.h"

namespace TeGui {

using namespace engine::events;

namespace {
constexpr unsigned kSearchInputFocusEvents = kFocusGroup | kBehaviorGroup;
}  // namespace

search_input::search_input(BehaviorRegistry& registry)
    : Behavior("search-input", kSearchInputFocusEvents, registry) {}

bool search_input::on_focus(const engine::dom::Element& self, FocusEvent& event) {
  auto* view = engine::page::page_of(self);
  if (!view || event.target != self) return false;
  // The box is the target: it hears the event in both passes; act once.
  if (event.cmd == kFocusGot && event.sinking()) view->post_event(self, EV_OPEN_POPUP, 0, self);
  if (!event.sinking() && clicked_outside_picker(event)) view->post_event(self, EV_CLOSE_POPUP, 0, self);
  return false;
}

}  // namespace TeGui
