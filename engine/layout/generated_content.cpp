/*
 * Strips the matching outer quotes from an element's `content` value and gives an empty string for
 * any other form.
 */
#include "layout/generated_content.h"

#include "layout/box_style.h"

namespace engine::layout {

std::string generated_text(const dom::Node& node) {
  if (!node.is_element() || !node.children.empty()) return {};
  auto value = style_of_node(node).get("content");
  // A single character cannot be both quotes.
  if (!value || value->size() < 2) return {};
  char quote = value->front();
  if ((quote != '"' && quote != '\'') || value->back() != quote) return {};
  return std::string(value->substr(1, value->size() - 2));
}

}  // namespace engine::layout
