/*
 * Looks up a node's attribute and returns a view of its stored value, so an empty attribute stays
 * distinct from a missing one.
 */
#include "css/dom_node_query.h"

namespace engine::css {

const DomNodeQuery& DomNodeQuery::instance() {
  static const DomNodeQuery query;
  return query;
}

std::optional<std::string_view> DomNodeQuery::attribute(Handle node, std::string_view name) const {
  const dom::Attribute* attribute = as_node(node)->find_attribute(name);
  if (!attribute) return std::nullopt;
  return std::string_view(attribute->value);
}

}  // namespace engine::css
