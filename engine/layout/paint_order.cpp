#include "layout/paint_order.h"

#include <algorithm>

#include "dom/tree_walk.h"
#include "layout/box_style.h"
#include "layout/layout_data.h"

namespace engine::layout {

bool is_layer(const dom::Node& node) {
  if (!node.is_element() || !node.parent) return false;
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
    // Inline boxes are laid out with their block and keep no mark of their own.
    if (!data->layers_below && role_of(*node) != BoxRole::inline_box) continue;
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(it->get());
  }
  std::stable_sort(layers.begin(), layers.end(), [](dom::Node* a, dom::Node* b) {
    return z_index(style_of_node(*a)).value_or(0) < z_index(style_of_node(*b)).value_or(0);
  });
  return layers;
}

}  // namespace engine::layout
