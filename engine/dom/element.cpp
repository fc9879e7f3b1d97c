#include "engine/dom/element.h"

#include <algorithm>

#include "engine/dom/document.h"
#include "engine/dom/html_parser.h"
#include "engine/dom/html_writer.h"

namespace engine::dom {
namespace {

DocumentObserver* observer_of(const Node& node) {
  return node.document ? node.document->observer() : nullptr;
}

bool connected(const Node& node) {
  const Node* top = &node;
  while (top->parent) top = top->parent;
  return node.document && node.document->root_node() == top;
}

void unlink(Node& node) {
  Node* parent = node.parent;
  if (!parent) return;
  auto& siblings = parent->children;
  siblings.erase(
      std::remove_if(siblings.begin(), siblings.end(), [&](const NodePtr& n) { return n.get() == &node; }),
      siblings.end());
  node.parent = nullptr;
}

void kill(Node& node) {
  node.alive = false;
  node.attachments.clear();
  for (auto& child : node.children) kill(*child);
}

void forget_style(Node& node) {
  node.style.reset();
  node.style_dirty = true;
  node.child_style_dirty = false;
  node.shown_known = false;
  for (auto& child : node.children) forget_style(*child);
}

void adopt(Node& node, Document* document) {
  node.document = document;
  for (auto& child : node.children) adopt(*child, document);
}

NodePtr copy_of(const Node& node, Node* parent) {
  auto copy = std::make_shared<Node>(node.kind);
  copy->tag = node.tag;
  copy->text = node.text;
  copy->attributes = node.attributes;
  copy->runtime_style = node.runtime_style;
  copy->document = node.document;
  copy->parent = parent;
  for (const auto& child : node.children) copy->children.push_back(copy_of(*child, copy.get()));
  return copy;
}

// Deletes every child of `node`, telling the observer first.
void delete_children(Node& node) {
  if (auto* observer = observer_of(node); observer && connected(node)) {
    auto children = node.children;
    for (auto& child : children) {
      if (child->is_element() && child->parent == &node) observer->subtree_removing(*child, true);
    }
  }
  auto children = std::move(node.children);
  node.children.clear();
  for (auto& child : children) {
    child->parent = nullptr;
    kill(*child);
  }
}

// Puts parsed or copied nodes under `parent` at position `at` of its
// children, then tells the observer about each new element.
void place(Node& parent, std::vector<NodePtr> nodes, std::size_t at) {
  for (auto& node : nodes) {
    node->parent = &parent;
    adopt(*node, parent.document);
  }
  at = std::min(at, parent.children.size());
  parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(at), nodes.begin(),
                         nodes.end());
  for (auto& node : nodes) {
    if (node->is_element()) node->invalidate_style();
  }
  auto* observer = observer_of(parent);
  if (!observer || !connected(parent)) return;
  for (auto& node : nodes) {
    if (node->is_element() && node->alive && node->parent == &parent) observer->subtree_inserted(*node);
  }
}

}  // namespace

Element::Element(NodePtr node) : node_(std::move(node)) {}

Document* Element::document() const { return is_valid() ? node_->document : nullptr; }

std::string Element::tag() const { return is_valid() ? node_->tag : std::string(); }

Element Element::parent() const {
  if (!is_valid() || !node_->parent) return {};
  return Element(node_->parent->shared_from_this());
}

Element Element::root() const {
  if (!is_valid()) return {};
  Node* top = node_.get();
  while (top->parent) top = top->parent;
  return Element(top->shared_from_this());
}

std::size_t Element::child_count() const {
  if (!is_valid()) return 0;
  return static_cast<std::size_t>(std::count_if(node_->children.begin(), node_->children.end(),
                                                [](const NodePtr& n) { return n->is_element(); }));
}

Element Element::child(std::size_t index) const {
  if (!is_valid()) return {};
  for (const auto& child : node_->children) {
    if (!child->is_element()) continue;
    if (index == 0) return Element(child);
    --index;
  }
  return {};
}

std::vector<Element> Element::children() const {
  std::vector<Element> out;
  if (!is_valid()) return out;
  for (const auto& child : node_->children) {
    if (child->is_element()) out.emplace_back(child);
  }
  return out;
}

int Element::index() const { return is_valid() ? node_->element_index() : -1; }

Element Element::next_sibling() const {
  int i = index();
  return i < 0 ? Element() : parent().child(static_cast<std::size_t>(i) + 1);
}

Element Element::previous_sibling() const {
  int i = index();
  return i <= 0 ? Element() : parent().child(static_cast<std::size_t>(i) - 1);
}

bool Element::is_inside_document() const { return is_valid() && connected(*node_); }

std::optional<std::string> Element::get_attribute(std::string_view name) const {
  if (!is_valid()) return std::nullopt;
  const Attribute* attribute = node_->find_attribute(name);
  if (!attribute) return std::nullopt;
  return attribute->value;
}

std::string Element::attribute(std::string_view name) const { return get_attribute(name).value_or(""); }

bool Element::has_attribute(std::string_view name) const { return is_valid() && node_->find_attribute(name); }

void Element::set_attribute(std::string_view name, std::string_view value) {
  if (!is_valid() || name.empty()) return;
  for (auto& attribute : node_->attributes) {
    if (attribute.name != name) continue;
    if (!attribute.bare && attribute.value == value) return;
    attribute.value = std::string(value);
    attribute.bare = false;
    node_->invalidate_style();
    return;
  }
  node_->attributes.push_back(Attribute{std::string(name), std::string(value), false});
  node_->invalidate_style();
}

void Element::remove_attribute(std::string_view name) {
  if (!is_valid()) return;
  auto& list = node_->attributes;
  auto it = std::find_if(list.begin(), list.end(), [&](const Attribute& a) { return a.name == name; });
  if (it == list.end()) return;
  list.erase(it);
  node_->invalidate_style();
}

std::vector<Attribute> Element::attributes() const {
  return is_valid() ? node_->attributes : std::vector<Attribute>{};
}

unsigned Element::states() const { return is_valid() ? node_->states : 0; }

bool Element::has_state(unsigned bits) const { return (states() & bits) == bits && bits != 0; }

void Element::set_state(unsigned set, unsigned clear) {
  if (!is_valid()) return;
  unsigned before = node_->states;
  unsigned next = (before & ~clear) | set;
  if (next == before) return;
  NodePtr keep = node_;
  keep->states = next;
  keep->invalidate_style();
  if (auto* observer = observer_of(*keep); observer && connected(*keep))
    observer->states_changed(*keep, before);
}

void Element::set_style_attribute(std::string_view name, std::string_view value) {
  if (!is_valid() || name.empty()) return;
  for (auto& [n, v] : node_->runtime_style) {
    if (n != name) continue;
    if (v == value) return;
    v = std::string(value);
    node_->invalidate_style();
    return;
  }
  node_->runtime_style.emplace_back(std::string(name), std::string(value));
  node_->invalidate_style();
}

void Element::clear_style_attribute(std::string_view name) {
  if (!is_valid()) return;
  auto& list = node_->runtime_style;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
  if (it == list.end()) return;
  list.erase(it);
  node_->invalidate_style();
}

std::string Element::text() const { return is_valid() ? collect_text(*node_) : std::string(); }

void Element::set_text(std::string_view text) {
  if (!is_valid()) return;
  delete_children(*node_);
  auto run = std::make_shared<Node>(NodeKind::text);
  run->text = std::string(text);
  run->document = node_->document;
  run->parent = node_.get();
  node_->children.push_back(run);
}

std::string Element::inner_html() const { return is_valid() ? write_inner_html(*node_) : std::string(); }

std::string Element::outer_html() const { return is_valid() ? write_outer_html(*node_) : std::string(); }

void Element::set_inner_html(std::string_view html) {
  if (!is_valid() || !node_->document) return;
  NodePtr keep = node_;
  delete_children(*keep);
  if (!keep->alive) return;
  place(*keep, parse_fragment(html, *keep->document), 0);
}

void Element::prepend_html(std::string_view html) {
  if (!is_valid() || !node_->document) return;
  NodePtr keep = node_;
  place(*keep, parse_fragment(html, *keep->document), 0);
}

void Element::append_html(std::string_view html) {
  if (!is_valid() || !node_->document) return;
  NodePtr keep = node_;
  place(*keep, parse_fragment(html, *keep->document), keep->children.size());
}

Element Element::clone() const { return is_valid() ? Element(copy_of(*node_, nullptr)) : Element(); }

void Element::insert(const Element& child, std::size_t index) {
  if (!is_valid() || !child.is_valid()) return;
  for (Node* up = node_.get(); up; up = up->parent) {
    if (up == child.node_.get()) return;  // an element cannot hold its own ancestor
  }
  NodePtr keep = child.node_;
  bool was_connected = connected(*keep);
  unlink(*keep);
  std::size_t at = node_->children.size();
  std::size_t seen = 0;
  for (std::size_t i = 0; i < node_->children.size(); ++i) {
    if (!node_->children[i]->is_element()) continue;
    if (seen++ == index) {
      at = i;
      break;
    }
  }
  if (was_connected) {
    // A move: the element keeps its handlers; only its style is stale.
    keep->parent = node_.get();
    node_->children.insert(node_->children.begin() + static_cast<std::ptrdiff_t>(at), keep);
    adopt(*keep, node_->document);
    keep->invalidate_style();
    return;
  }
  place(*node_, {keep}, at);
}

void Element::append(const Element& child) { insert(child, child_count()); }

void Element::detach() {
  if (!is_valid() || !node_->parent) return;
  NodePtr keep = node_;
  if (auto* observer = observer_of(*keep); observer && connected(*keep))
    observer->subtree_removing(*keep, false);
  unlink(*keep);
  forget_style(*keep);
}

void Element::remove() {
  if (!is_valid()) return;
  NodePtr keep = node_;
  if (keep->document && keep->document->root_node() == keep.get()) return;  // the root stays
  // Also for an element already out of the tree: its handlers still hear `detached`.
  if (auto* observer = observer_of(*keep)) observer->subtree_removing(*keep, true);
  if (!keep->alive) return;
  unlink(*keep);
  kill(*keep);
}

void Element::visit(const std::function<void(const Element&)>& fn) const {
  if (!is_valid()) return;
  fn(*this);
  auto children = node_->children;
  for (const auto& child : children) {
    if (child->is_element() && child->parent == node_.get()) Element(child).visit(fn);
  }
}

}  // namespace engine::dom
