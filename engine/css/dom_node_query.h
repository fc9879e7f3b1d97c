/*
 * Lets selector matching read engine DOM nodes through opaque handles, by casting each handle back
 * to a node and reading its fields.
 */
#pragma once

#include "dom/node.h"
#include "engine/css/node_query.h"

namespace engine::css {

// Node queries over the engine's own DOM.
class DomNodeQuery : public NodeQuery {
 public:
  static const DomNodeQuery& instance();
  std::string_view name(Handle node) const override { return as_node(node)->tag; }
  std::optional<std::string_view> attribute(Handle node, std::string_view name) const override;
  Handle parent(Handle node) const override { return as_node(node)->parent; }
  Handle previous_sibling(Handle node) const override { return as_node(node)->previous_element(); }
  unsigned states(Handle node) const override { return as_node(node)->states; }

 private:
  // The cast is unchecked: a handle must be a non-null pointer to a `dom::Node`.
  static const dom::Node* as_node(Handle node) { return static_cast<const dom::Node*>(node); }
};

}  // namespace engine::css
