/*
 * Judges whether a row's content may be laid out later by walking its subtree with an explicit
 * stack. One node that must be placed or told its size in the pass is enough to refuse, and so is
 * a row that does not clip.
 */
#include "layout/deferred_content.h"

#include <vector>

#include "engine/events/event_types.h"
#include "events/attachment.h"
#include "layout/box_style.h"
#include "layout/paint_order.h"

namespace engine::layout {

bool hears_size(const dom::Node& node) {
  const events::AttachmentList* handlers = events::handlers_of(node);
  if (!handlers) return false;
  for (const auto& attachment : *handlers) {
    if (attachment->active && (attachment->mask & events::kSizeGroup)) return true;
  }
  return false;
}

bool content_can_wait(const dom::Node& row) {
  if (!is_scroll_container(style_of_node(row)) || is_out_of_flow(row)) return false;
  std::vector<const dom::Node*> pending;
  for (const auto& child : row.children) pending.push_back(child.get());
  std::size_t seen = 0;
  while (!pending.empty()) {
    const dom::Node* node = pending.back();
    pending.pop_back();
    // Text nodes and hidden elements count too; the 65th node ends the walk.
    if (++seen > kSmallRow) return false;  // not a row: looking through it would cost what it saves
    if (!node->is_element()) continue;
    BoxRole role = role_of(*node);
    // Nothing below a hidden element is looked at or counted.
    if (role == BoxRole::none) continue;
    if (role == BoxRole::absolute || is_layer(*node) || hears_size(*node)) return false;
    for (const auto& child : node->children) pending.push_back(child.get());
  }
  return true;
}

}  // namespace engine::layout
