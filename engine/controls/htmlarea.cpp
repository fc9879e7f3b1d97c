/*
 * Keeps a read-only area's selection as two points, each a run of laid-out text and a byte offset
 * into that run's UTF-8. A press sets both points, and dragging or Shift with a key then moves
 * only the focus, so the anchor holds the place where the selection began. Starting one by press
 * or by Ctrl+A first collapses the selections of the other areas on the page. Copying cuts the
 * runs between the two points, while the value methods return the element's own text whatever is
 * selected.
 */
#include "controls/htmlarea.h"

#include <glib.h>

#include "controls/control_util.h"
#include "controls/edit_commands.h"
#include "dom/tree_walk.h"
#include "engine/controls/controls.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/page/page_view.h"

namespace engine::controls {
namespace {

using TextPoint = layout::PageLayout::TextPoint;

constexpr unsigned kHtmlAreaEvents =
    events::kMouseGroup | events::kKeyGroup | events::kBehaviorGroup | events::kMethodGroup;
constexpr std::string_view kStandIn = "\xEF\xBF\xBC";  // an inline block in the laid-out text

// An element without a page has no layout, so it yields no runs; the helpers below accept the
// empty list.
std::vector<std::string> texts_of(const dom::Element& self) {
  page::PageView* view = page::page_of(self);
  return view ? view->layout().flow_texts(self) : std::vector<std::string>{};
}

// The offset is one past the last byte of the last run, so a selection that reaches here takes in
// the final character.
TextPoint end_of(const std::vector<std::string>& texts) {
  if (texts.empty()) return {};
  return {static_cast<int>(texts.size()) - 1, static_cast<int>(texts.back().size())};
}

std::string without_stand_ins(std::string text) {
  for (auto at = text.find(kStandIn); at != std::string::npos; at = text.find(kStandIn, at))
    text.erase(at, kStandIn.size());
  return text;
}

// The laid-out text between two positions; runs of inline content meet at a line break.
std::string text_between(const std::vector<std::string>& texts, TextPoint from, TextPoint to) {
  // The focus may lie before the anchor, so the ends are put in order first. With the runs "Hello"
  // and "World", run 0 offset 3 to run 1 offset 2 gives "lo", a line break and "Wo".
  if (to < from) std::swap(from, to);
  std::string out;
  for (int flow = from.flow; flow <= to.flow && flow < static_cast<int>(texts.size()); ++flow) {
    const std::string& text = texts[static_cast<std::size_t>(flow)];
    std::size_t start = flow == from.flow ? static_cast<std::size_t>(from.index) : 0;
    std::size_t end = flow == to.flow ? static_cast<std::size_t>(to.index) : text.size();
    if (flow != from.flow) out += '\n';
    // An offset beyond the end of its run adds nothing, which also keeps substr from throwing on a
    // start past the end.
    if (start < end && end <= text.size()) out += text.substr(start, end - start);
  }
  return without_stand_ins(out);
}

// One character on, or back, across the runs.
TextPoint step(const std::vector<std::string>& texts, TextPoint at, bool forward) {
  // Moves by whole UTF-8 characters, so an offset never lands inside one. With the runs "ab" and
  // "cd", a step forward from the end of run 0 goes to the start of run 1: crossing the break is a
  // step of its own. At either end of the text the point stays put.
  if (texts.empty()) return at;
  const std::string& text = texts[static_cast<std::size_t>(at.flow)];
  if (forward) {
    if (at.index < static_cast<int>(text.size()))
      return {at.flow, static_cast<int>(g_utf8_next_char(text.data() + at.index) - text.data())};
    return at.flow + 1 < static_cast<int>(texts.size()) ? TextPoint{at.flow + 1, 0} : at;
  }
  if (at.index > 0)
    return {at.flow, static_cast<int>(g_utf8_prev_char(text.data() + at.index) - text.data())};
  if (at.flow == 0) return at;
  return {at.flow - 1, static_cast<int>(texts[static_cast<std::size_t>(at.flow - 1)].size())};
}

std::optional<TextPoint> point_of(const dom::Element& self, const events::MouseEvent& event) {
  page::PageView* view = page::page_of(self);
  if (!view) return std::nullopt;
  auto& layout = view->layout();
  // Event coordinates are relative to the target, which may be an element nested in the area, so
  // the target's origin is added before the layout is asked. A target without a box counts as
  // being at the origin.
  layout::Rect box = layout.box(event.target).value_or(layout::Rect{});
  return layout.text_point(self, {box.x + event.x, box.y + event.y});
}

// A press on a link inside the area belongs to the link: no selection
// starts and the pointer is not captured, so the release follows it.
bool on_link(const dom::Element& self, const dom::Element& target) {
  // The walk stops before the area itself, so a link that encloses the whole area does not prevent
  // selecting in it.
  for (dom::Element e = target; e && e != self; e = e.parent())
    if (e.has_state(dom::kStateLink)) return true;
  return false;
}

// A page has one selection, as text anywhere does: a selection begun in one
// area ends those of the others (a column of message bubbles, say).
void end_other_selections(const dom::Element& self) {
  page::PageView* view = page::page_of(self);
  dom::Node* root = view ? view->root().node() : nullptr;
  if (!root) return;
  dom::for_each_node(*root, [&](dom::Node& node) {
    auto* data = &node == self.node() ? nullptr : node.find_data<ControlData>();
    // Other controls keep their own kinds of state in the same slot; the cast picks out the html
    // areas.
    auto* other = data ? dynamic_cast<HtmlAreaState*>(data->state.get()) : nullptr;
    if (!other || !other->has_selection()) return;
    // Moving the anchor to the focus empties the selection but keeps the focus, so Shift with an
    // arrow in that area continues from there.
    other->anchor = other->focus;
    repaint(dom::Element(node.shared_from_this()));
  });
}

}  // namespace

HtmlAreaBehavior::HtmlAreaBehavior(events::BehaviorRegistry& registry)
    : Behavior("htmlarea", kHtmlAreaEvents, registry) {}

bool HtmlAreaBehavior::on_mouse(const dom::Element& self, events::MouseEvent& event) {
  if (event.sinking()) return false;
  auto* state = state_of<HtmlAreaState>(self);
  page::PageView* view = page::page_of(self);
  if (!state || !view) return false;
  if (is_main_button(event, events::kMouseDown)) {
    if (on_link(self, event.target)) return false;
    auto at = point_of(self, event);
    if (!at) return false;
    end_other_selections(self);
    // Both points on the same place means an empty selection: a plain click clears what was
    // selected before.
    state->anchor = state->focus = *at;
    state->dragging = true;
    // With the capture, moves and the release still come here when the pointer leaves the area, so
    // the drag can end.
    view->set_capture(self);
    repaint(self);
    return false;  // the page still moves the focus here
  }
  if (!state->dragging) return false;
  if (event.cmd == events::kMouseMove) {
    // Moves that stay on the same text position, or find none, change nothing and cost no repaint.
    if (auto at = point_of(self, event); at && *at != state->focus) {
      state->focus = *at;
      repaint(self);
    }
    return true;
  }
  if (event.cmd == events::kMouseUp) {
    state->dragging = false;
    // The capture may have passed to another element during the drag; only the area's own is given
    // up.
    if (view->capture() == self) view->release_capture();
  }
  return false;
}

bool HtmlAreaBehavior::on_key(const dom::Element& self, events::KeyEvent& event) {
  if (event.cmd != events::kKeyDown || event.sinking() || event.target != self) return false;
  // The modifiers must match exactly: Ctrl+Shift+C is neither case and is left to others.
  if (event.alt_state == events::kCtrlKey) return control_key(self, event.key_code);
  if (event.alt_state != events::kShiftKey) return false;
  auto* state = state_of<HtmlAreaState>(self);
  if (!state) return false;
  auto texts = texts_of(self);
  TextPoint focus = state->focus;
  switch (event.key_code) {
    case events::kVkLeft:
    case events::kVkRight:
      focus = step(texts, focus, event.key_code == events::kVkRight);
      break;
    case events::kVkHome:
      focus = {};
      break;
    case events::kVkEnd:
      focus = end_of(texts);
      break;
    default:
      return false;
  }
  // The anchor is not touched, so going back over it first shrinks the selection and then extends
  // it the other way.
  state->focus = focus;
  repaint(self);
  return true;
}

bool HtmlAreaBehavior::control_key(const dom::Element& self, unsigned key) {
  auto* state = state_of<HtmlAreaState>(self);
  if (!state) return false;
  if (key == events::kVkA) {
    end_other_selections(self);
    state->anchor = {};
    state->focus = end_of(texts_of(self));
    repaint(self);
    return true;
  }
  if (key != events::kVkC) return false;
  // This also returns true with nothing selected, as the whole text is then copied.
  clipboard().set_text(state->has_selection() ? text_between(texts_of(self), state->anchor, state->focus)
                                              : self.text());
  return true;
}

// The context menu's copy and select all act as Ctrl+C and Ctrl+A do.
bool HtmlAreaBehavior::on_event(const dom::Element& self, events::BehaviorEvent& event) {
  if (!is_own_menu_click(self, event)) return false;
  unsigned key = edit_menu_key(event.target);
  // Cut and paste items map to keys too, but the area is read-only, so their clicks are left
  // unhandled.
  return (key == events::kVkC || key == events::kVkA) && control_key(self, key);
}

bool HtmlAreaBehavior::on_method_call(const dom::Element& self, events::MethodCall& call) {
  // Setting the value is not handled here, so such a call returns false.
  if (call.method != kMethodGetValue && call.method != kMethodGetText) return false;
  call.value = self.text();
  return true;
}

// Gives the earlier point first whichever way the user dragged, as copies that later changes of
// the state do not affect. An empty selection gives nothing, the same as an element that is no
// html area.
std::optional<std::pair<layout::PageLayout::TextPoint, layout::PageLayout::TextPoint>> htmlarea_selection(
    const dom::Element& element) {
  const auto* state = find_state<HtmlAreaState>(element);
  if (!state || !state->has_selection()) return std::nullopt;
  return std::minmax(state->anchor, state->focus);
}

}  // namespace engine::controls
