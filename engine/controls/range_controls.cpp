/*
 * Holds the values of progress and scroll bars and the arithmetic that places their thumbs. For a
 * scroll bar, wheel, keys, buttons and drags all become a scroll command for act, which computes
 * the new value, stores it, repaints and then tells the page view; setting the range by method
 * stores and repaints without that notice. The thumb function serves both the span a caller asks
 * for and the hit test and drag here, so the three agree. Values are brought into range before
 * they are stored, which the thumb's position relies on.
 */
#include "controls/range_controls.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "controls/control_state.h"
#include "controls/control_util.h"
#include "engine/events/key_codes.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"

namespace engine::controls {

struct ScrollBarState : ControlState {
  ScrollBarValues range;
  bool dragging = false;
  int drag_from = 0;   // the pointer's y where the drag began
  int value_from = 0;  // the value then
};

namespace {

struct ProgressState : ControlState {
  std::int64_t value = 0;
};

// Reads the leading digits and ignores what follows: "50%" gives 50. Text that does not start with
// a number, such as "" or " 5", or one too large for 64 bits gives the fallback.
std::int64_t read_int(const std::string& text, std::int64_t fallback) {
  std::int64_t number = 0;
  auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && ptr != text.data() ? number : fallback;
}

// Read anew at each use, so a changed attribute counts at once; 100 when it is absent or not a
// number.
std::int64_t maximum_of(const dom::Element& self) { return read_int(self.attribute("maxvalue"), 100); }

// A fraction is cut toward zero, so 2.9 gives 2; kinds of value not listed give 0.
std::int64_t as_int(const events::Value& value) {
  if (auto* n = std::get_if<std::int64_t>(&value)) return *n;
  if (auto* d = std::get_if<double>(&value)) return static_cast<std::int64_t>(*d);
  if (auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&value)) return read_int(*s, 0);
  return 0;
}

// The value is the start of the visible page, so it stops one page short of the maximum: 0 to 500
// with a page of 100 ends at 400. A page larger than the range leaves just the minimum, which also
// keeps the bounds of the clamps below in order.
int highest_value(const ScrollBarValues& range) {
  return std::max(range.minimum, range.maximum - range.page);
}

bool has_element_children(const dom::Element& e) { return e.child_count() > 0; }

// The track a bar without parts paints its thumb on: its content box, from
// the top of its border box (where mouse events are measured from).
struct Track {
  int offset = 0;
  int length = 0;
};

std::optional<Track> track_of(const dom::Element& self) {
  page::PageView* view = page::page_of(self);
  if (!view) return std::nullopt;
  auto border = view->layout().box(self, layout::BoxArea::border);
  auto content = view->layout().box(self, layout::BoxArea::content);
  // No track without a page, without a box or with no height; a press then does nothing.
  if (!border || !content || content->height <= 0) return std::nullopt;
  return Track{content->y - border->y, content->height};
}

bool has_class(const dom::Element& e, std::string_view name) {
  // The spaces around both strings make it match whole class names: "prev" is not found in
  // "page-prev", which the order of tests on a press depends on.
  std::string classes = " " + e.attribute("class") + " ";
  return classes.find(" " + std::string(name) + " ") != std::string::npos;
}

}  // namespace

ProgressBehavior::ProgressBehavior(events::BehaviorRegistry& registry)
    : Behavior("progress", events::kMethodGroup, registry) {}

void ProgressBehavior::attached(const dom::Element& self) {
  // The attribute gives only the starting value; from here on the state holds it, and a later
  // change of the attribute is not seen by the readers below.
  if (auto* state = state_of<ProgressState>(self))
    state->value = std::clamp<std::int64_t>(read_int(self.attribute("value"), 0), 0, maximum_of(self));
}

bool ProgressBehavior::on_method_call(const dom::Element& self, events::MethodCall& call) {
  auto* state = state_of<ProgressState>(self);
  if (!state) return false;
  if (call.method == kMethodGetValue) {
    call.value = state->value;
    return true;
  }
  if (call.method != kMethodSetValue) return false;
  // With a maximum of 50, setting 80 stores 50; a negative maximum leaves 0 as the only value.
  state->value = std::clamp<std::int64_t>(as_int(call.value), 0, std::max<std::int64_t>(0, maximum_of(self)));
  repaint(self);
  return true;
}

std::pair<std::int64_t, std::int64_t> progress_of(const dom::Element& element) {
  std::int64_t maximum = maximum_of(element);
  // An element that has no progress state yet is read from its attributes.
  if (const auto* state = find_state<ProgressState>(element)) return {state->value, maximum};
  return {std::clamp<std::int64_t>(read_int(element.attribute("value"), 0), 0, maximum), maximum};
}

// The length is the page's share of the range, and the top is the value's share of the free track.
// For 0 to 500, page 100, value 200 and a track of 300, the length is 60 and the top 240 * 200 /
// 400 = 120; at the highest value, 400, the thumb ends exactly at 300.
ThumbSpan scroll_bar_thumb(const ScrollBarValues& range, int track) {
  const int span = std::max(1, range.maximum - range.minimum);
  const double whole = std::max(0, track);
  // A thumb has at least 16 pixels to grab, but a track shorter than that limits it to the track,
  // which also keeps the lower bound from passing the upper.
  const double length = std::clamp(whole * range.page / span, std::min(16.0, whole), whole);
  const int travel_values = std::max(1, span - range.page);
  return {(whole - length) * (range.value - range.minimum) / travel_values, length};
}

// The same idea for a scrolled box: a client of 200 over an extent of 800 gives a length of 50,
// and scroll 300 of 600 puts it at 75, half of the free 150.
ThumbSpan scroller_thumb(int client, int extent, int scroll) {
  const double length = std::max(16.0, static_cast<double>(client) * client / std::max(1, extent));
  const double travel = client - length;
  return {travel * scroll / std::max(1, extent - client), length};
}

ScrollBarValues scroll_bar_of(const dom::Element& element) {
  const auto* state = find_state<ScrollBarState>(element);
  return state ? state->range : ScrollBarValues{};
}

ScrollBarBehavior::ScrollBarBehavior(events::BehaviorRegistry& registry)
    : Behavior("vscrollbar", events::kMouseGroup | events::kKeyGroup | events::kMethodGroup, registry) {}

// A pure calculation: the cases may overshoot, because the clamp at the end catches them. With a
// highest value of 400, a page of 100 down from 390 gives 400. The position argument counts only
// for the position command.
int ScrollBarBehavior::next_value(const ScrollBarValues& range, events::ScrollCommand command, int position) {
  int value = range.value;
  switch (command) {
    case events::kScrollHome:
      value = range.minimum;
      break;
    case events::kScrollEnd:
      value = highest_value(range);
      break;
    case events::kScrollStepPlus:
      value += range.step;
      break;
    case events::kScrollStepMinus:
      value -= range.step;
      break;
    case events::kScrollPagePlus:
      value += range.page;
      break;
    case events::kScrollPageMinus:
      value -= range.page;
      break;
    case events::kScrollPosition:
      value = position;
      break;
  }
  return std::clamp(value, range.minimum, highest_value(range));
}

void ScrollBarBehavior::act(const dom::Element& self, events::ScrollCommand command, int position) {
  auto* state = state_of<ScrollBarState>(self);
  page::PageView* view = page::page_of(self);
  if (!state || !view) return;
  state->range.value = next_value(state->range, command, position);
  repaint(self);
  // The view is told after the state is stored, and gets the clamped value rather than the one
  // asked for.
  view->scroll(self, command, state->range.value, true);
}

// Dragging: the thumb follows the pointer along the track (a bar drawn by
// the engine), or the slider part moves the value one unit a pixel.
bool ScrollBarBehavior::on_mouse(const dom::Element& self, events::MouseEvent& event) {
  if (event.sinking() || is_disabled(self)) return false;
  auto* state = state_of<ScrollBarState>(self);
  page::PageView* view = page::page_of(self);
  if (!state || !view) return false;
  if (event.cmd == events::kMouseWheel) {
    // One step an event, however large the wheel's delta.
    act(self, event.wheel_delta() >= 0 ? events::kScrollStepMinus : events::kScrollStepPlus);
    return true;
  }
  if (event.cmd == events::kMouseMove && state->dragging) {
    double per_pixel = 1;
    if (auto track = track_of(self); track && !has_element_children(self)) {
      const ThumbSpan thumb = scroll_bar_thumb(state->range, track->length);
      const double travel = track->length - thumb.length;
      // The values that can be reached, spread over the free pixels: 400 values over 240 pixels
      // are about 1.67 a pixel, so a drag of 24 moves the value by 40. A thumb that fills the
      // track has nowhere to go, and the factor is 0.
      per_pixel = travel > 0 ? std::max(1, highest_value(state->range) - state->range.minimum) / travel : 0;
    }
    // Measured from the press, so rounding does not add up over many moves and returning the
    // pointer restores the value.
    const double moved = (event.y - state->drag_from) * per_pixel;
    act(self, events::kScrollPosition, state->value_from + static_cast<int>(std::lround(moved)));
    return true;
  }
  if (event.cmd == events::kMouseUp && state->dragging) {
    state->dragging = false;
    view->release_capture();
    return true;
  }
  if (!is_main_button(event, events::kMouseDown)) return false;
  if (event.target == self && !has_element_children(self)) return press_track(self, *state, event.y);
  // The press may land on something inside a part, so the walk goes up to the nearest element with
  // a known class; none up to the bar means the press is not taken.
  for (dom::Element part = event.target; part && part != self; part = part.parent()) {
    if (has_class(part, "prev")) return act(self, events::kScrollStepMinus), true;
    if (has_class(part, "next")) return act(self, events::kScrollStepPlus), true;
    if (has_class(part, "page-prev")) return act(self, events::kScrollPageMinus), true;
    if (has_class(part, "page-next")) return act(self, events::kScrollPagePlus), true;
    if (!has_class(part, "slider")) continue;
    state->dragging = true;
    state->drag_from = event.y;
    state->value_from = state->range.value;
    view->set_capture(self);
    return true;
  }
  return false;
}

// A bar without parts: a press on its thumb starts a drag, one above or
// below it moves a page that way.
bool ScrollBarBehavior::press_track(const dom::Element& self, ScrollBarState& state, int y) {
  auto track = track_of(self);
  page::PageView* view = page::page_of(self);
  if (!track || !view) return false;
  const ThumbSpan thumb = scroll_bar_thumb(state.range, track->length);
  // The event counts from the border's top and the thumb from the content's, so the difference is
  // taken off first. The thumb owns its top edge but not its bottom one.
  const double at = y - track->offset;
  if (at < thumb.top) return act(self, events::kScrollPageMinus), true;
  if (at >= thumb.top + thumb.length) return act(self, events::kScrollPagePlus), true;
  state.dragging = true;
  state.drag_from = y;
  state.value_from = state.range.value;
  view->set_capture(self);
  return true;
}

bool ScrollBarBehavior::on_key(const dom::Element& self, events::KeyEvent& event) {
  if (event.cmd != events::kKeyDown || event.sinking() || event.target != self) return false;
  switch (event.key_code) {
    case events::kVkHome:
      return act(self, events::kScrollHome), true;
    case events::kVkEnd:
      return act(self, events::kScrollEnd), true;
    case events::kVkPageUp:
      return act(self, events::kScrollPageMinus), true;
    case events::kVkPageDown:
      return act(self, events::kScrollPagePlus), true;
    default:
      return false;
  }
}

bool ScrollBarBehavior::on_method_call(const dom::Element& self, events::MethodCall& call) {
  auto* state = state_of<ScrollBarState>(self);
  auto* values = static_cast<ScrollBarValues*>(call.params);
  if (!state) return false;
  // The two bar methods pass their values through params; with a null pointer they fall through
  // and are reported as unhandled.
  if (call.method == kMethodScrollBarGet && values) {
    *values = state->range;
    return true;
  }
  if (call.method == kMethodScrollBarSet && values) {
    state->range = *values;
    // Step and page are corrected before the value, because the highest value depends on the page.
    // A step of 0 becomes 1, or the step commands would not move.
    state->range.step = std::max(state->range.step, 1);
    state->range.page = std::max(state->range.page, 0);
    state->range.value = std::clamp(values->value, state->range.minimum, highest_value(state->range));
    repaint(self);
    return true;
  }
  if (call.method == kMethodGetValue) {
    call.value = static_cast<std::int64_t>(state->range.value);
    return true;
  }
  return false;
}

}  // namespace engine::controls
