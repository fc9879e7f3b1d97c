/*
 * Turns a press of the main mouse button into a click posted to the pressed element; sinking
 * events, presses already handled and other buttons are left to whoever else listens.
 */
#include "signin/modified_button.h"

#include "engine/page/page_view.h"

namespace TeGui {

using namespace engine::events;

ModifiedButton::ModifiedButton(BehaviorRegistry& registry)
    : Behavior("modified-button", kMouseGroup | kBehaviorGroup, registry) {}

bool ModifiedButton::on_mouse(const engine::dom::Element& /*self*/, MouseEvent& event) {
  if (event.cmd != kMouseDown || event.sinking() || event.handled || event.button_state != kMainButton)
    return false;
  auto* view = engine::page::page_of(event.target);
  if (!view) return false;
  view->post_event(event.target, kButtonClick, event.alt_state, event.target);
  return true;
}

}  // namespace TeGui
