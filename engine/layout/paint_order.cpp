/*
 * Decides which boxes leave the flow and in what order they stack. A depth-first walk gathers
 * layers in document order, and a stable sort by z-index then keeps that order among equals.
 * Layers inside other layers land in the same flat list. Shown popups are kept out of it and
 * listed separately.
 */
#include "layout/paint_order.h"

#include <algorithm>

#include "dom/tree_walk.h"
#include "layout/box_style.h"
#include "layout/layout_data.h"

namespace engine::layout {

// What counts for a relative box is that a z-index is given, so 0 makes a layer too. The root is
// none.
bool is_layer(const dom::Node& node) {
  if (!node.is_element() || !node.parent || is_shown_popup(node)) return false;
  const auto& style = style_of_node(node);
  std::string_view position = style.keyword(css::Property::position);
  return position == "absolute" || position == "fixed" || (position == "relative" && z_index(style));
}

std::vector<dom::Node*> collect_layers(dom::Node& root) {
  std::vector<dom::Node*> layers;
  std::vector<dom::Node*> pending{&root};
  while (!pending.empty()) {
    dom::Node* node = pending.back();
    pending.pop_back();
    const auto* data = node->find_data<LayoutData>();
    if (!node->is_element() || !data || !data->has_box) continue;
    if (is_layer(*node)) layers.push_back(node);
    if (is_shown_popup(*node)) continue;  // painted with its popup, over every layer
    // Inline boxes are laid out with their block and keep no mark of their own.
    if (!data->layers_below && role_of(*node) != BoxRole::inline_box) continue;
    // Pushed in reverse, so that the stack hands the children back in document order.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(it->get());
  }
  // A missing z-index sorts as 0: boxes with none, -1 and 0 come out as -1, none, 0.
  std::stable_sort(layers.begin(), layers.end(), [](dom::Node* a, dom::Node* b) {
    return z_index(style_of_node(*a)).value_or(0) < z_index(style_of_node(*b)).value_or(0);
  });
  return layers;
}

bool is_out_of_flow(const dom::Node& node) { return is_layer(node) || is_shown_popup(node); }

std::vector<dom::Node*> popup_boxes(const std::vector<dom::Element>& popups) {
  std::vector<dom::Node*> boxes;
  for (const auto& popup : popups) {
    dom::Node* node = popup.node();
    const auto* data = node ? node->find_data<LayoutData>() : nullptr;
    if (data && data->has_box && is_shown_popup(*node)) boxes.push_back(node);
  }
  return boxes;
}

}  // namespace engine::layout
