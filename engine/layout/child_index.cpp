/*
 * Condenses the boxes of a node's children into two sorted arrays and answers band queries with
 * one binary search on each. `index_children` reads the children's rects and their own
 * `layers_below`, so it must run after they are laid out. `children_between` takes arrays of
 * another length than the child list as no index and returns the full range.
 */
#include "layout/child_index.h"

#include <algorithm>
#include <climits>

#include "layout/box_style.h"
#include "layout/paint_order.h"

namespace engine::layout {
namespace {

// Fewer children than this are simply walked.
constexpr std::size_t kIndexedChildren = 16;

// Inline boxes are laid out with their block: only their own children say
// whether a layer lies inside.
bool holds_layer(const dom::Node& node) {
  for (const auto& child : node.children) {
    if (!child->is_element() || role_of(*child) == BoxRole::none) continue;
    // Absolutely placed boxes are laid out after their parent: their style says they are layers.
    if (is_layer(*child)) return true;
    const auto* data = child->find_data<LayoutData>();
    if (!data || !data->has_box) continue;
    // The child's flag already sums up its own subtree, so there is no need to go deeper.
    if (data->layers_below) return true;
    if (role_of(*child) == BoxRole::inline_box && holds_layer(*child)) return true;
  }
  return false;
}

}  // namespace

void index_children(dom::Node& node, LayoutData& data) {
  data.layers_below = holds_layer(node);
  std::size_t count = node.children.size();
  if (count < kIndexedChildren) {
    if (data.find_extras()) {
      // Swapping with an empty vector gives the memory back, which `clear` would not.
      std::vector<int>().swap(data.extras().reach_bottom);
      std::vector<int>().swap(data.extras().reach_top);
    }
    return;
  }
  auto& reach_bottom = data.extras().reach_bottom;
  auto& reach_top = data.extras().reach_top;
  // Children skipped below keep these values, which change nothing in the running maximum and
  // minimum.
  reach_bottom.assign(count, INT_MIN);
  reach_top.assign(count, INT_MAX);
  for (std::size_t i = 0; i < count; ++i) {
    const dom::Node& child = *node.children[i];
    const auto* box = child.is_element() ? child.find_data<LayoutData>() : nullptr;
    if (!box || !box->has_box || role_of(child) == BoxRole::none || is_out_of_flow(child)) continue;
    if (role_of(child) == BoxRole::inline_box) {
      // Its pieces and what stands in them follow the text: always looked at.
      reach_bottom[i] = INT_MAX;
      reach_top[i] = INT_MIN;
      continue;
    }
    // The extent starts inside the border, hence the shift; the union adds the overflow to the
    // box.
    Rect bounds = box->rect.united({box->rect.x + box->border.left, box->rect.y + box->border.top,
                                    box->extent.width, box->extent.height});
    reach_bottom[i] = bounds.bottom();
    reach_top[i] = bounds.y;
  }
  // Bottoms 20, 50, 30 become 20, 50, 50, and tops 0, 40, 10 become 0, 10, 10: both ascend, as the
  // searches need.
  for (std::size_t i = 1; i < count; ++i) reach_bottom[i] = std::max(reach_bottom[i], reach_bottom[i - 1]);
  for (std::size_t i = count - 1; i-- > 0;) reach_top[i] = std::min(reach_top[i], reach_top[i + 1]);
}

std::pair<std::size_t, std::size_t> children_between(const dom::Node& node, const LayoutData& data, int top,
                                                     int bottom) {
  const LayoutExtras* extras = data.find_extras();
  if (!extras || extras->reach_bottom.size() != node.children.size() ||
      extras->reach_top.size() != node.children.size())
    return {0, node.children.size()};
  const auto& reach_bottom = extras->reach_bottom;
  const auto& reach_top = extras->reach_top;
  auto first = std::upper_bound(reach_bottom.begin(), reach_bottom.end(), top);
  auto last = std::lower_bound(reach_top.begin(), reach_top.end(), bottom);
  auto from = static_cast<std::size_t>(first - reach_bottom.begin());
  auto to = static_cast<std::size_t>(last - reach_top.begin());
  // A child without a box can cross the two: bottoms 10, 10, 30 and tops 0, 20, 20 give 2 and 1
  // for the band 12 to 15, so the range is made empty.
  return {from, std::max(from, to)};
}

}  // namespace engine::layout
