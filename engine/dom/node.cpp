/*
 * Keeps the child lists of the tree and answers questions about siblings. The cached position and
 * element index of a child count only while the parent's children_indexed_ is true. Inserting or
 * removing clears that flag, and the next position() or element_index() call rebuilds the whole
 * list through reindex().
 */
#include "dom/node.h"

#include <algorithm>
#include <iterator>

namespace engine::dom {

// Children can outlive this node through other shared pointers, so their raw parent pointer must
// not be left dangling. A child that has another parent by now keeps it.
Node::~Node() {
  for (auto& child : children) {
    if (child->parent == this) child->parent = nullptr;
  }
}

const Node::RuntimeStyle& Node::runtime_style() const {
  // One shared empty list, so that reading the style of a node without any allocates nothing for
  // it.
  static const RuntimeStyle none;
  return runtime_style_ ? *runtime_style_ : none;
}

Node::RuntimeStyle& Node::runtime_style_to_change() {
  if (!runtime_style_) runtime_style_ = std::make_unique<RuntimeStyle>();
  return *runtime_style_;
}

const Attribute* Node::find_attribute(std::string_view name) const {
  for (const auto& attribute : attributes) {
    if (attribute.name == name) return &attribute;
  }
  return nullptr;
}

void Node::insert_children(std::size_t at, std::vector<NodePtr> nodes) {
  at = std::min(at, children.size());
  for (auto& node : nodes) node->parent = this;
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(nodes.begin()),
                  std::make_move_iterator(nodes.end()));
  children_indexed_ = false;
}

void Node::append_child(NodePtr child) {
  child->parent = this;
  // A text run appended to three indexed children gets position 3 and the cache stays valid. An
  // appended element makes it stale.
  if (children_indexed_) {
    child->position_ = static_cast<std::uint32_t>(children.size());
    child->element_index_ = -1;
    children_indexed_ = !child->is_element();  // an element's index needs the count before it
  }
  children.push_back(std::move(child));
}

NodePtr Node::remove_child(Node& child) {
  if (child.parent != this) return nullptr;
  // The position is needed before the pointer is moved out: a reindex visits every child and would
  // hit the emptied slot.
  std::size_t at = child.position();
  NodePtr kept = std::move(children[at]);
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(at));
  kept->parent = nullptr;
  children_indexed_ = false;
  return kept;
}

std::vector<NodePtr> Node::take_children() {
  std::vector<NodePtr> taken = std::move(children);
  children.clear();
  for (auto& child : taken) {
    if (child->parent == this) child->parent = nullptr;
  }
  children_indexed_ = true;
  return taken;
}

// For an element, a text run and an element, the positions become 0, 1, 2 and the element indexes
// 0, -1, 1.
void Node::reindex() const {
  int elements = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    children[i]->position_ = static_cast<std::uint32_t>(i);
    children[i]->element_index_ = children[i]->is_element() ? elements++ : -1;
  }
  children_indexed_ = true;
}

std::size_t Node::position() const {
  if (!parent) return 0;
  if (!parent->children_indexed_) parent->reindex();
  return position_;
}

int Node::element_index() const {
  if (!parent) return -1;
  if (!parent->children_indexed_) parent->reindex();
  return element_index_;
}

Node* Node::previous_element() const {
  if (!parent) return nullptr;
  // The test runs before the decrement, so the walk starts one before this node and stops at 0
  // without wrapping.
  for (std::size_t i = position(); i-- > 0;) {
    if (parent->children[i]->is_element()) return parent->children[i].get();
  }
  return nullptr;
}

Node* Node::next_element() const {
  if (!parent) return nullptr;
  for (std::size_t i = position() + 1; i < parent->children.size(); ++i) {
    if (parent->children[i]->is_element()) return parent->children[i].get();
  }
  return nullptr;
}

}  // namespace engine::dom
