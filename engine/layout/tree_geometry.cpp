/*
 * Answers where a node lies and what clips it by walking up the parent chain and reading the
 * LayoutData on each node. Nothing is cached.
 */
#include "layout/tree_geometry.h"

#include "layout/box_style.h"

namespace engine::layout {

bool has_box_chain(const dom::Node& node) {
  for (const dom::Node* n = &node; n; n = n->parent) {
    const LayoutData* data = layout_of(*n);
    if (!data || !data->has_box) return false;
  }
  return true;
}

Point origin_of(const dom::Node& node) {
  Point p;
  for (const dom::Node* n = &node; n; n = n->parent) {
    const LayoutData* data = layout_of(*n);
    // The walk ends at the first node without layout data, keeping the sum so far.
    if (!data) break;
    p.x += data->rect.x;
    p.y += data->rect.y;
    if (n->parent) {
      if (const LayoutData* parent = layout_of(*n->parent)) {
        // A child at y 50 in a parent at y 10 scrolled by 20 lands at 10 + 50 - 20 = 40.
        p.x -= parent->scroll.x;
        p.y -= parent->scroll.y;
      }
    }
  }
  return p;
}

std::optional<Rect> clip_of(const dom::Node& node) {
  std::optional<Rect> clip;
  // Nothing above a shown popup clips it or what it holds.
  for (const dom::Node* below = &node; below->parent && !is_shown_popup(*below); below = below->parent) {
    const dom::Node* n = below->parent;
    const LayoutData* data = layout_of(*n);
    if (!data || !is_scroll_container(style_of_node(*n))) continue;
    // This origin leaves out the container's own scroll, so its clip stays put while its content
    // moves.
    Point o = origin_of(*n);
    Rect area = data->padding_rect().translated(o.x, o.y);
    clip = clip ? clip->intersected(area) : area;
  }
  return clip;
}

}  // namespace engine::layout
