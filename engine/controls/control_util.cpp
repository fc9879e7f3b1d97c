/*
 * Small helpers the controls share: walks up the parent chain, state switches, and requests that
 * go through the element's page and do nothing when it has none.
 */
#include "controls/control_util.h"

#include "engine/dom/states.h"
#include "engine/page/page_view.h"

namespace engine::controls {

bool is_within(const dom::Element& element, const dom::Element& ancestor) {
  // A null ancestor contains nothing, so callers may pass a handle that could be empty.
  if (!ancestor) return false;
  for (dom::Element e = element; e; e = e.parent()) {
    if (e == ancestor) return true;
  }
  return false;
}

bool is_disabled(const dom::Element& element) {
  for (dom::Element e = element; e; e = e.parent()) {
    if (e.has_state(dom::kStateDisabled)) return true;
  }
  return false;
}

void switch_state(const dom::Element& element, unsigned bits, bool on) {
  // The first argument holds the bits to set, the second those to clear: for bits 4, on gives (4,
  // 0) and off gives (0, 4).
  dom::Element(element).set_state(on ? bits : 0u, on ? 0u : bits);
}

bool raise(const dom::Element& element, unsigned code, std::uintptr_t reason) {
  page::PageView* view = page::page_of(element);
  return view && view->send_event(element, code, reason, element);
}

void repaint(const dom::Element& element) {
  if (page::PageView* view = page::page_of(element)) view->repaint(element);
}

bool is_main_button(const events::MouseEvent& event, unsigned command) {
  return event.cmd == command && !event.sinking() && (event.button_state & events::kMainButton) != 0;
}

}  // namespace engine::controls
