#include "engine/dom/node.h"

#include "engine/dom/document.h"

namespace engine::dom {

Node::~Node() {
  for (auto& child : children) {
    if (child->parent == this) child->parent = nullptr;
  }
}

int Node::element_index() const {
  if (!parent) return -1;
  int index = 0;
  for (const auto& sibling : parent->children) {
    if (sibling.get() == this) return index;
    if (sibling->is_element()) ++index;
  }
  return -1;
}

const Attribute* Node::find_attribute(std::string_view name) const {
  for (const auto& attribute : attributes) {
    if (attribute.name == name) return &attribute;
  }
  return nullptr;
}

void Node::invalidate_style() {
  style_dirty = true;
  for (Node* up = parent; up && !up->child_style_dirty; up = up->parent) up->child_style_dirty = true;
  if (document && document->observer()) document->observer()->style_invalidated();
}

}  // namespace engine::dom
