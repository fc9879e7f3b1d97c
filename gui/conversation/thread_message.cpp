/*
 * Turns a main-button release inside a bubble into a flip of that bubble's checked state, then
 * posts EV_CHECK_TOGGLED to it.
 */
#include "conversation/thread_message.h"

#include "base/app_events.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;

thread_message::thread_message(BehaviorRegistry& registry)
    : Behavior("thread-message", kMouseGroup, registry) {}

bool thread_message::on_mouse(const Element& /*self*/, MouseEvent& event) {
  // An event seen while sinking and again while bubbling would flip the state twice.
  if (event.cmd != kMouseUp || event.sinking() || !(event.button_state & kMainButton)) return false;
  Element bubble = engine::css::closest(event.target, "div.message");
  if (!bubble.is_valid()) return false;
  if (bubble.has_state(engine::dom::kStateChecked))
    bubble.set_state(0, engine::dom::kStateChecked);
  else
    bubble.set_state(engine::dom::kStateChecked);
  // The reason is 0, so a receiver reads the new state from the bubble itself.
  if (auto* view = engine::page::page_of(bubble)) view->post_event(bubble, EV_CHECK_TOGGLED, 0, bubble);
  return false;
}

}  // namespace TeGui
