/*
 * Finds the element under a point by trying popups, then layers, then the root's own flow, and
 * stops at the first hit. `hit_box` and `hit_inline` call each other as the roles of the children
 * change. Each tries later siblings before earlier ones and children before their parent, so the
 * deepest and topmost element wins.
 */
#include "layout/hit_test.h"

#include "layout/box_style.h"
#include "layout/child_index.h"
#include "layout/paint_order.h"
#include "layout/tree_geometry.h"

namespace engine::layout {
namespace {

dom::Node* hit_inline(dom::Node& node, Point point, Point block_origin, const Settle& settle);

// Asked only of the node about to be returned, so a visible child of a hidden box can still be
// hit.
bool takes_hits(const dom::Node& node) { return style_of_node(node).visibility() == "visible"; }

// `origin` is the top-left of the node's border box in root coordinates.
dom::Node* hit_box(dom::Node& node, Point point, Point origin, const Settle& settle) {
  const LayoutData& data = *layout_of(node);
  Rect border{origin.x, origin.y, data.rect.width, data.rect.height};
  bool clips = is_scroll_container(style_of_node(node));
  // Outside the padding box of a clipping node the children are passed over, but its border can
  // still be hit below.
  if (!clips || data.padding_rect().translated(origin.x, origin.y).contains(point)) {
    // Has to come before the children are looked up, as it gives them their boxes.
    if (data.deferred && settle) settle(node);
    // Undoes the scrolling: a point at 50 in a box at 20 scrolled by 100 looks for children at
    // 130, in a band one pixel high.
    int y = point.y - origin.y + data.scroll.y;
    auto [first, last] = children_between(node, data, y, y + 1);
    for (std::size_t i = last; i-- > first;) {
      dom::Node& child = *node.children[i];
      const LayoutData* child_data = layout_of(child);
      if (!child.is_element() || !child_data || !child_data->has_box || is_out_of_flow(child)) continue;
      BoxRole role = role_of(child);
      if (role == BoxRole::none) continue;
      dom::Node* hit = nullptr;
      if (role == BoxRole::inline_box) {
        // Gets the block's origin unscrolled, because `hit_inline` subtracts the block's scroll
        // itself.
        hit = hit_inline(child, point, origin, settle);
      } else {
        Point child_origin{origin.x + child_data->rect.x - data.scroll.x,
                           origin.y + child_data->rect.y - data.scroll.y};
        hit = hit_box(child, point, child_origin, settle);
      }
      if (hit) return hit;
    }
  }
  return border.contains(point) && takes_hits(node) ? &node : nullptr;
}

// Inline elements are hit through the line pieces they cover in their block.
dom::Node* hit_inline(dom::Node& node, Point point, Point block_origin, const Settle& settle) {
  const LayoutData& data = *layout_of(node);
  const LayoutData* block = data.containing_block ? layout_of(*data.containing_block) : nullptr;
  Point scroll = block ? block->scroll : Point{};
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
    dom::Node& child = **it;
    const LayoutData* child_data = layout_of(child);
    if (!child.is_element() || !child_data || !child_data->has_box || is_out_of_flow(child)) continue;
    dom::Node* hit = nullptr;
    if (role_of(child) == BoxRole::inline_box) {
      hit = hit_inline(child, point, block_origin, settle);
    } else if (role_of(child) != BoxRole::none) {
      Point o = origin_of(child);
      hit = hit_box(child, point, o, settle);
    }
    if (hit) return hit;
  }
  // Pieces are tested one by one, so the space beside a wrapped element's lines is no hit.
  for (const Rect& piece : data.fragments) {
    if (piece.translated(block_origin.x - scroll.x, block_origin.y - scroll.y).contains(point) &&
        takes_hits(node))
      return &node;
  }
  return nullptr;
}

}  // namespace

dom::Node* hit_node(dom::Node& root, Point point, const std::vector<dom::Node*>& popups,
                    const Settle& settle) {
  for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
    if (dom::Node* hit = hit_box(**it, point, origin_of(**it), settle)) return hit;
  }
  auto layers = collect_layers(root);
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    dom::Node& layer = **it;
    // A layer is skipped where its clip hides it; popups above have no such test.
    if (auto clip = clip_of(layer); clip && !clip->contains(point)) continue;
    if (dom::Node* hit = hit_box(layer, point, origin_of(layer), settle)) return hit;
  }
  if (!layout_of(root) || !layout_of(root)->has_box) return nullptr;
  return hit_box(root, point, origin_of(root), settle);
}

}  // namespace engine::layout
