/*
 * Switches panels by tab and resizes panes by a splitter. The tab strip keeps no state of its own:
 * the choice lives in the attributes and states of the elements, and mouse, keys, the activate
 * event and attaching all go through one select step that rewrites every tab and panel. The
 * splitter does keep state, from the press until the release, and writes the new size into the
 * inline style of the pane before it.
 */
#include "controls/panes.h"

#include <algorithm>
#include <string>

#include "controls/control_state.h"
#include "controls/control_util.h"
#include "engine/css/computed_style.h"
#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/page/page_view.h"

namespace engine::controls {
namespace {

struct SplitterState : ControlState {
  bool dragging = false;
  int from = 0;       // pointer position where the drag began
  int size_from = 0;  // the pane's size then
};

// The direction comes from the parent's flow, since the splitter and its panes are laid out by it.
bool horizontal(const dom::Element& splitter) {
  return css::style_of(splitter.parent())->keyword(css::Property::flow) == "horizontal";
}

dom::Element panel_for(const dom::Element& self, const std::string& name) {
  for (const auto& e : css::select_all(self, "[name]")) {
    // A tab may carry a name as well, so elements with a panel attribute are passed over; the
    // first other match wins.
    if (e.attribute("name") == name && !e.has_attribute("panel")) return e;
  }
  return {};
}

}  // namespace

TabsBehavior::TabsBehavior(events::BehaviorRegistry& registry)
    : Behavior("tabs", events::kMouseGroup | events::kKeyGroup | events::kFocusGroup | events::kBehaviorGroup,
               registry) {}

dom::Element TabsBehavior::tab_of(const dom::Element& self, const dom::Element& target) {
  for (dom::Element e = target; e && e != self; e = e.parent()) {
    if (e.has_attribute("panel")) return e;
  }
  return {};
}

// Goes through all tabs instead of only the old and the new one, so it also repairs markup that
// marks several as selected or none.
void TabsBehavior::select(const dom::Element& self, const dom::Element& tab) {
  std::string shown = tab.attribute("panel");
  for (dom::Element other : css::select_all(self, "[panel]")) {
    bool on = other == tab;
    if (on) {
      other.set_attribute("selected", "");
    } else {
      other.remove_attribute("selected");
    }
    switch_state(other, dom::kStateCurrent, on);
    dom::Element panel = panel_for(self, other.attribute("panel"));
    // Two tabs may name the same panel. If A and B both show "x" and A is chosen, B must not hide
    // "x" again when its turn comes after A.
    if (!panel || (!on && other.attribute("panel") == shown)) continue;
    if (on) {
      panel.set_attribute("selected", "");
      // The inline display is removed, not set to a value, so the panel gets back the display its
      // style gives it.
      panel.clear_style_attribute("display");
    } else {
      panel.remove_attribute("selected");
      panel.set_style_attribute("display", "none");
    }
  }
}

void TabsBehavior::attached(const dom::Element& self) {
  dom::Element tab = css::select_first(self, "[panel][selected]");
  // Markup that selects no tab gets the first one; a strip without tabs is left alone.
  if (!tab) tab = css::select_first(self, "[panel]");
  if (tab) select(self, tab);
}

bool TabsBehavior::on_mouse(const dom::Element& self, events::MouseEvent& event) {
  if (!is_main_button(event, events::kMouseDown)) return false;
  dom::Element tab = tab_of(self, event.target);
  if (!tab || is_disabled(tab)) return false;
  select(self, tab);
  return true;
}

bool TabsBehavior::on_key(const dom::Element& self, events::KeyEvent& event) {
  if (event.cmd != events::kKeyDown || event.sinking()) return false;
  if (event.key_code != events::kVkLeft && event.key_code != events::kVkRight) return false;
  dom::Element tab = tab_of(self, event.target);
  if (!tab) return false;
  auto tabs = css::select_all(self, "[panel]");
  auto at = std::find(tabs.begin(), tabs.end(), tab);
  // At the first or last tab the position does not move, there is no wrapping, and the key is then
  // reported as unhandled.
  if (event.key_code == events::kVkLeft && at != tabs.begin()) --at;
  if (event.key_code == events::kVkRight && at + 1 != tabs.end()) ++at;
  if (*at == tab) return false;
  select(self, *at);
  // Focus goes along with the selection; otherwise the next arrow would start again from the old
  // tab.
  if (page::PageView* view = page::page_of(self)) view->set_focus(*at);
  return true;
}

bool TabsBehavior::on_event(const dom::Element& self, events::BehaviorEvent& event) {
  if (event.cmd != kActivateChild) return false;
  dom::Element tab = tab_of(self, event.target);
  if (!tab) return false;
  select(self, tab);
  return true;
}

SplitterBehavior::SplitterBehavior(events::BehaviorRegistry& registry)
    : Behavior("splitter", events::kMouseGroup, registry) {}

bool SplitterBehavior::on_mouse(const dom::Element& self, events::MouseEvent& event) {
  if (event.sinking()) return false;
  auto* state = state_of<SplitterState>(self);
  page::PageView* view = page::page_of(self);
  dom::Element pane = self.previous_sibling();
  if (!state || !view || !pane) return false;
  bool across = horizontal(self);
  // Only the coordinate along the flow counts; movement across it is ignored.
  int at = across ? event.x : event.y;
  if (is_main_button(event, events::kMouseDown) && event.target == self) {
    auto length = css::style_of(pane)->length(across ? css::Property::width : css::Property::height);
    state->dragging = true;
    state->from = at;
    state->size_from = length.is_px() ? static_cast<int>(length.value) : 0;
    view->set_capture(self);
    return true;
  }
  if (!state->dragging) return false;
  if (event.cmd == events::kMouseMove) {
    // Always reckoned from the start of the drag, not from the last move: a pane of 200 with the
    // drag begun at 5 and the pointer at 45 becomes 240. A result below zero becomes 0.
    int size = std::max(0, state->size_from + at - state->from);
    pane.set_style_attribute(across ? "width" : "height", std::to_string(size) + "px");
    return true;
  }
  if (event.cmd != events::kMouseUp) return false;
  state->dragging = false;
  view->release_capture();
  return true;
}

}  // namespace engine::controls
