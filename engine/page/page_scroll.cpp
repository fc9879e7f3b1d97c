#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "dom/node.h"
#include "engine/controls/controls.h"
#include "engine/css/computed_style.h"
#include "engine/css/style_engine.h"
#include "engine/events/key_codes.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"

namespace engine::page {
namespace {

// Pixels one notch of the wheel scrolls: three lines of text.
constexpr int kWheelStep = 48;

bool scrollable(const dom::Element& element) {
  auto style = css::style_of(element);
  std::string_view overflow = style->keyword(css::Property::overflow_y);
  return overflow == "auto" || overflow == "scroll";
}

}  // namespace

PageView::ScrollPoint PageView::scroll_position(const dom::Element& element) const {
  if (scroller_.position) return scroller_.position(element);
  dom::Node* node = element.node();
  auto it = scroll_positions_.find(node);
  if (it == scroll_positions_.end() || it->second.first.lock().get() != node) return ScrollPoint{};
  return it->second.second;
}

void PageView::set_scroll_position(const dom::Element& element, ScrollPoint point) {
  if (scroller_.set_position) return scroller_.set_position(element, point);
  dom::Node* node = element.node();
  if (!node) return;
  point.x = std::max(point.x, 0);
  point.y = std::max(point.y, 0);
  scroll_positions_[node] = {element.node_ptr(), point};
}

// A wheel turned away from the user (a positive delta) scrolls up.
bool PageView::wheel_scroll(const dom::Element& target, int delta) {
  for (dom::Element e = target; e; e = e.parent()) {
    if (!scrollable(e)) continue;
    ScrollPoint point = scroll_position(e);
    ScrollPoint next{point.x, std::max(0, point.y - delta * kWheelStep)};
    if (next == point) return false;
    set_scroll_position(e, next);
    if (scroll_position(e) == point) return false;  // already at the end
    note(*e.node(), 0, css::Impact::repaint);
    return true;
  }
  return false;
}

dom::Element PageView::scrolling_ancestor(const dom::Element& element) {
  for (dom::Element e = element; e; e = e.parent())
    if (scrollable(e)) return e;
  return {};
}

void PageView::scroll_box_to(const dom::Element& scroller, int y) {
  ScrollPoint point = scroll_position(scroller);
  set_scroll_position(scroller, {point.x, std::max(0, y)});
  if (!(scroll_position(scroller) == point)) note(*scroller.node(), 0, css::Impact::repaint);
}

// A scrolling box paints its thumb over the right edge of its content; a
// press there belongs to the thumb, not to what lies under it: on the thumb
// it starts a drag (held by capture), above or below it it moves a page.
bool PageView::scroller_mouse(events::MouseCommand command, const dom::Element& aimed, unsigned buttons,
                              int x, int y) {
  if (!layout_) return false;
  if (dom::Element scroller = thumb_drag_.scroller) {
    if (command == events::kMouseUp || !scroller.is_inside_document()) {
      thumb_drag_ = {};
      if (capture() == scroller) release_capture();
      return scroller.is_inside_document();
    }
    if (command != events::kMouseMove) return true;
    auto box = layout_->box(aimed);
    auto client = layout_->box(scroller, layout::BoxArea::padding);
    if (!box || !client) return true;
    const int extent = layout_->scroll_extent(scroller).height;
    const controls::ThumbSpan thumb =
        controls::scroller_thumb(client->height, extent, thumb_drag_.from_scroll);
    const double travel = client->height - thumb.length;
    if (travel <= 0) return true;
    const double moved = (box->y + y - thumb_drag_.from_y) * (extent - client->height) / travel;
    scroll_box_to(scroller, thumb_drag_.from_scroll + static_cast<int>(std::lround(moved)));
    return true;
  }
  if (command != events::kMouseDown || buttons != events::kMainButton) return false;
  auto box = layout_->box(aimed);
  if (!box) return false;
  const layout::Point at{box->x + x, box->y + y};
  for (dom::Element e = scrolling_ancestor(aimed); e; e = scrolling_ancestor(e.parent())) {
    auto client = layout_->box(e, layout::BoxArea::padding);
    const int extent = layout_->scroll_extent(e).height;
    if (!client || extent <= client->height || !client->contains(at)) continue;
    if (at.x < client->right() - controls::kScrollerThumbStrip - 3) continue;
    const int scroll = scroll_position(e).y;
    const controls::ThumbSpan thumb = controls::scroller_thumb(client->height, extent, scroll);
    const double along = at.y - client->y;
    if (along < thumb.top) {
      scroll_box_to(e, scroll - client->height);
    } else if (along >= thumb.top + thumb.length) {
      scroll_box_to(e, scroll + client->height);
    } else {
      thumb_drag_ = {e, at.y, scroll};
      set_capture(e);
    }
    return true;
  }
  return false;
}

// Keys no handler took scroll the box the focus is in (never an editor's
// own keys): the arrows a few lines, Page Up and Down a box's height, Home
// and End to either end.
bool PageView::scroller_key(const dom::Element& focus, unsigned code, unsigned modifiers) {
  if ((modifiers & (events::kCtrlKey | events::kAltKey | events::kShiftKey)) != 0 || !layout_) return false;
  static constexpr std::array<std::string_view, 6> kEditors{"input",  "textarea", "plaintext",
                                                            "select", "htmlarea", "widget"};
  if (std::find(kEditors.begin(), kEditors.end(), focus.tag()) != kEditors.end()) return false;
  dom::Element scroller = scrolling_ancestor(focus);
  if (!scroller) return false;
  auto client = layout_->box(scroller, layout::BoxArea::padding);
  if (!client) return false;
  const int scroll = scroll_position(scroller).y;
  int next = scroll;
  switch (code) {
    case events::kVkUp:
      next -= kWheelStep / 3;
      break;
    case events::kVkDown:
      next += kWheelStep / 3;
      break;
    case events::kVkPageUp:
      next -= client->height;
      break;
    case events::kVkPageDown:
      next += client->height;
      break;
    case events::kVkHome:
      next = 0;
      break;
    case events::kVkEnd:
      next = layout_->scroll_extent(scroller).height;
      break;
    default:
      return false;
  }
  scroll_box_to(scroller, next);
  return true;
}

void PageView::scroll_into_view(const dom::Element& element, bool to_top) {
  if (scroller_.into_view) {
    // The scroller moves boxes, not the document: the window hears of a
    // moved scroller as a repaint, or it keeps showing the old place.
    std::vector<std::pair<dom::Element, ScrollPoint>> before;
    for (dom::Element e = element.parent(); e.is_valid(); e = e.parent())
      before.emplace_back(e, scroll_position(e));
    scroller_.into_view(element, to_top);
    for (const auto& [e, at] : before)
      if (e.node() && !(scroll_position(e) == at)) note(*e.node(), 0, css::Impact::repaint);
    return;
  }
  if (element.is_inside_document()) scroll_requests_.push_back(ScrollRequest{element, to_top});
}

std::vector<PageView::ScrollRequest> PageView::take_scroll_requests() {
  auto requests = std::move(scroll_requests_);
  scroll_requests_.clear();
  return requests;
}

}  // namespace engine::page
