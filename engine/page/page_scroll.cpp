#include <utility>
#include <vector>

#include "dom/node.h"
#include "engine/css/computed_style.h"
#include "engine/css/style_engine.h"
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
