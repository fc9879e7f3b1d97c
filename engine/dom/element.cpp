/*
 * Implements the handle through which the tree is read and changed; the nodes are shared, so a
 * handle can outlast the life of its element. Methods on an unusable handle return an empty result
 * or do nothing. A change is made on the node first and then reported to the document's observer,
 * if the node is in the document's tree. Removals are announced before they happen. The observer
 * may run handlers that change or delete nodes, so code that goes on after such a call holds its
 * own node pointer and checks the state again.
 */
#include "engine/dom/element.h"

#include <algorithm>

#include "dom/html_parser.h"
#include "dom/html_writer.h"
#include "dom/node.h"
#include "dom/tree_walk.h"
#include "engine/dom/document.h"

namespace engine::dom {
namespace {

// Null when the document is gone or has no observer, so callers test the result.
DocumentObserver* observer_of(const Node& node) {
  Document* document = node.document();
  return document ? document->observer() : nullptr;
}

// Climbs to the topmost ancestor and compares it with the document's root, so the cost grows with
// the depth of the node. A detached subtree has a top of its own and fails the test.
bool connected(const Node& node) {
  const Node* top = &node;
  while (top->parent) top = top->parent;
  Document* document = node.document();
  return document && document->root_node() == top;
}

// Tells the page about a change of a node that is part of it.
void notify(Node& node, const Mutation& mutation) {
  if (auto* observer = observer_of(node); observer && connected(node)) observer->node_changed(node, mutation);
}

// The nodes stay in memory while handles hold them. This does not unlink anything: callers take
// the nodes from their parent first.
void kill(Node& node) {
  for_each_node(node, [](Node& n) {
    n.alive = false;
    for (auto& layer : n.layers) layer.reset();
  });
}

// Copies the tree below `node` with a stack of its own, so depth is no limit. States, layer data
// and the parent are not copied; the copy belongs to the same document but stands outside its
// tree.
NodePtr copy_of(const Node& node) {
  auto copy_one = [](const Node& from) {
    auto copy = std::make_shared<Node>(from.kind, from.link);
    copy->tag = from.tag;
    copy->text = from.text;
    copy->attributes = from.attributes;
    if (!from.runtime_style().empty()) copy->runtime_style_to_change() = from.runtime_style();
    return copy;
  };
  NodePtr top = copy_one(node);
  std::vector<std::pair<const Node*, Node*>> pending{{&node, top.get()}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    for (const auto& child : from->children) {
      NodePtr copy = copy_one(*child);
      // The raw pointer is taken before the move below; moving the owner does not move the node.
      // Each list is filled in source order, whatever order the pairs are popped in.
      pending.emplace_back(child.get(), copy.get());
      to->append_child(std::move(copy));
    }
  }
  return top;
}

// Deletes every child of `node`, telling the observer first - also out of
// the tree, where handlers and timers that code gave them still run.
void delete_children(Node& node) {
  if (auto* observer = observer_of(node)) {
    // The loop runs over a copy, since a handler may change the real list. A child that a handler
    // has moved elsewhere is passed over.
    auto children = node.children;
    for (auto& child : children) {
      // The flag is true where the subtree is about to be deleted and false where it is just
      // detached.
      if (child->is_element() && child->parent == &node) observer->subtree_removing(*child, true);
    }
  }
  // This takes the list as it is now, so children added by a handler are deleted too.
  for (auto& child : node.take_children()) kill(*child);
}

// Puts parsed or copied nodes under `parent` at position `at` of its
// children, then tells the observer about each new element.
void place(Node& parent, std::vector<NodePtr> nodes, std::size_t at) {
  // `nodes` is moved away in the next line, but the new elements must still be reported
  // afterwards.
  auto placed = nodes;
  parent.insert_children(at, std::move(nodes));
  notify(parent, Mutation{kChildrenChanged, {}, 0});
  auto* observer = observer_of(parent);
  // Looked up after the notification, which may have taken `parent` out of the page.
  if (!observer || !connected(parent)) return;
  for (auto& node : placed) {
    // A handler called for an earlier element may have deleted or moved this one.
    if (node->is_element() && node->alive && node->parent == &parent) observer->subtree_inserted(*node);
  }
}

// Turns an index among the elements into one among all children, text included. With the children
// text, b, text, i, index 1 gives 3. An index past the last element gives the size of the list,
// which means "at the end".
std::size_t child_position(const Node& parent, std::size_t element_index) {
  for (std::size_t i = 0, seen = 0; i < parent.children.size(); ++i) {
    if (!parent.children[i]->is_element()) continue;
    if (seen++ == element_index) return i;
  }
  return parent.children.size();
}

}  // namespace

Element::Element(NodePtr node) : node_(std::move(node)) {}

bool Element::is_valid() const { return node_ && node_->usable(); }

Document* Element::document() const { return is_valid() ? node_->document() : nullptr; }

std::string Element::tag() const { return is_valid() ? node_->tag : std::string(); }

Element Element::parent() const {
  if (!is_valid() || !node_->parent) return {};
  // The link to the parent is a raw pointer, so the owning pointer has to come from the node
  // itself.
  return Element(node_->parent->shared_from_this());
}

// This is the top of the tree the element is in, which for a detached element is not the
// document's root.
Element Element::root() const {
  if (!is_valid()) return {};
  Node* top = node_.get();
  while (top->parent) top = top->parent;
  return Element(top->shared_from_this());
}

// Text nodes are not counted, so this can be smaller than the size of the child list.
std::size_t Element::child_count() const {
  if (!is_valid()) return 0;
  return static_cast<std::size_t>(std::count_if(node_->children.begin(), node_->children.end(),
                                                [](const NodePtr& n) { return n->is_element(); }));
}

Element Element::child(std::size_t index) const {
  if (!is_valid()) return {};
  std::size_t at = child_position(*node_, index);
  return at < node_->children.size() ? Element(node_->children[at]) : Element();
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
  Node* next = is_valid() ? node_->next_element() : nullptr;
  return next ? Element(next->shared_from_this()) : Element();
}

Element Element::previous_sibling() const {
  Node* previous = is_valid() ? node_->previous_element() : nullptr;
  return previous ? Element(previous->shared_from_this()) : Element();
}

bool Element::is_inside_document() const { return is_valid() && connected(*node_); }

// Keeps a missing attribute apart from an empty one, while `attribute` gives "" for both. The
// value is a copy, so later changes do not affect it.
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
  // A handler run by the notification may drop the last other reference to the node, or this
  // handle itself.
  NodePtr keep = node_;
  auto& list = keep->attributes;
  auto it = std::find_if(list.begin(), list.end(), [&](const Attribute& a) { return a.name == name; });
  if (it == list.end()) {
    list.push_back(Attribute{std::string(name), std::string(value), false});
  } else {
    // Writing the same value again is no change and is not reported. An attribute marked bare is
    // rewritten in any case, to clear the mark.
    if (!it->bare && it->value == value) return;
    it->value = std::string(value);
    it->bare = false;
  }
  notify(*keep, Mutation{kAttributeChanged, name, 0});
}

void Element::remove_attribute(std::string_view name) {
  if (!is_valid()) return;
  NodePtr keep = node_;
  auto& list = keep->attributes;
  auto it = std::find_if(list.begin(), list.end(), [&](const Attribute& a) { return a.name == name; });
  if (it == list.end()) return;
  // The name is moved out before the erase, because the caller's `name` may point into the entry
  // that is destroyed.
  std::string removed = std::move(it->name);
  list.erase(it);
  notify(*keep, Mutation{kAttributeChanged, removed, 0});
}

std::vector<Attribute> Element::attributes() const {
  return is_valid() ? node_->attributes : std::vector<Attribute>{};
}

unsigned Element::states() const { return is_valid() ? node_->states : 0; }

// All the bits asked for must be set. Zero would pass that test for any element, so it is ruled
// out.
bool Element::has_state(unsigned bits) const { return (states() & bits) == bits && bits != 0; }

void Element::set_state(unsigned set, unsigned clear) {
  if (!is_valid()) return;
  unsigned before = node_->states;
  // Clearing goes first, so a bit in both masks ends up set. From 0110, clearing 0010 and setting
  // 0001 gives 0101.
  unsigned next = (before & ~clear) | set;
  if (next == before) return;
  NodePtr keep = node_;
  keep->states = next;
  // The old bits go along so that the observer can tell which ones changed.
  notify(*keep, Mutation{kStateChanged, {}, before});
}

// Works as `set_attribute` does, but on the list of styles set at run time, and reports a style
// change.
void Element::set_style_attribute(std::string_view name, std::string_view value) {
  if (!is_valid() || name.empty()) return;
  NodePtr keep = node_;
  auto& list = keep->runtime_style_to_change();
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
  if (it == list.end()) {
    list.emplace_back(std::string(name), std::string(value));
  } else {
    if (it->second == value) return;
    it->second = std::string(value);
  }
  notify(*keep, Mutation{kStyleChanged, name, 0});
}

void Element::clear_style_attribute(std::string_view name) {
  if (!is_valid()) return;
  NodePtr keep = node_;
  // Leaves early when there is nothing to clear, before asking for a list to change.
  if (keep->runtime_style().empty()) return;
  auto& list = keep->runtime_style_to_change();
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
  if (it == list.end()) return;
  std::string removed = std::move(it->first);
  list.erase(it);
  notify(*keep, Mutation{kStyleChanged, removed, 0});
}

std::string Element::text() const { return is_valid() ? collect_text(*node_) : std::string(); }

void Element::set_text(std::string_view text) {
  if (!is_valid()) return;
  NodePtr keep = node_;
  delete_children(*keep);
  // A handler told about the removed children may have deleted this element as well.
  if (!keep->alive) return;
  // One text node replaces all children, even when the text is empty, and one notification covers
  // both the text and the child list.
  auto run = std::make_shared<Node>(NodeKind::text, keep->link);
  run->text = std::string(text);
  keep->append_child(std::move(run));
  notify(*keep, Mutation{kTextChanged | kChildrenChanged, {}, 0});
}

std::string Element::inner_html() const { return is_valid() ? write_inner_html(*node_) : std::string(); }

std::string Element::outer_html() const { return is_valid() ? write_outer_html(*node_) : std::string(); }

void Element::set_inner_html(std::string_view html) {
  if (!is_valid()) return;
  NodePtr keep = node_;
  delete_children(*keep);
  // Checked again after the handlers have run, as the next line needs the document.
  if (!keep->usable()) return;
  place(*keep, parse_fragment(html, *keep->document()), 0);
}

void Element::prepend_html(std::string_view html) {
  if (!is_valid()) return;
  NodePtr keep = node_;
  place(*keep, parse_fragment(html, *keep->document()), 0);
}

void Element::append_html(std::string_view html) {
  if (!is_valid()) return;
  NodePtr keep = node_;
  // The position counts text nodes too, so the new content goes after trailing text.
  place(*keep, parse_fragment(html, *keep->document()), keep->children.size());
}

Element Element::clone() const { return is_valid() ? Element(copy_of(*node_)) : Element(); }

void Element::insert(const Element& child, std::size_t index) {
  if (!is_valid() || !child.is_valid()) return;
  // The walk starts at this element itself, so inserting an element into itself is refused as
  // well.
  for (Node* up = node_.get(); up; up = up->parent) {
    if (up == child.node_.get()) return;  // an element cannot hold its own ancestor
  }
  NodePtr keep = child.node_;
  NodePtr self = node_;
  // The place is the element child that holds `index` before the move.
  std::size_t at = child_position(*self, index);
  // The sibling is remembered instead of its number, since taking the child out may shift the
  // numbers. With a, b, c, inserting a at index 2 remembers c; once a is out, c is at 1 and the
  // result is b, a, c.
  NodePtr before = at < self->children.size() ? self->children[at] : nullptr;
  // The child already stands at that place.
  if (before == keep) return;
  // A move within the page keeps the element's handlers; one out of the page
  // (or into another document) is a detach followed by an insert.
  bool moves_within = connected(*keep) && connected(*self) && keep->link == self->link;
  if (!moves_within && connected(*keep)) Element(keep).detach();
  if (!self->usable() || !keep->usable()) return;  // a detach handler deleted one of them
  // After a detach there is no parent left; this serves moves within the page and children that
  // come from a tree outside it.
  if (Node* old_parent = keep->parent) {
    old_parent->remove_child(*keep);
    notify(*old_parent, Mutation{kChildrenChanged, {}, 0});
  }
  // Handlers may have moved the sibling away. The child then goes to the end.
  bool anchored = before && before->parent == self.get();
  std::size_t position = anchored ? before->position() : self->children.size();
  if (keep->link != self->link) {
    // Nodes from another document change over before they are inserted, so that the observer found
    // from then on is the new document's.
    for_each_node(*keep, [&](Node& n) { n.link = self->link; });
  }
  if (moves_within) {
    // Handlers stay; the moved elements are restyled where they land.
    self->insert_children(position, {keep});
    notify(*self, Mutation{kChildrenChanged, {}, 0});
    if (auto* observer = observer_of(*keep)) observer->subtree_inserted(*keep);
    return;
  }
  place(*self, {keep}, position);
}

void Element::append(const Element& child) {
  if (!is_valid()) return;
  // No element has this index, so the child goes to the very end, after any trailing text.
  insert(child, child_count());
}

// Takes the element out of its parent but keeps it alive, so it can be inserted again.
void Element::detach() {
  if (!is_valid() || !node_->parent) return;
  NodePtr keep = node_;
  if (auto* observer = observer_of(*keep); observer && connected(*keep))
    observer->subtree_removing(*keep, false);
  // The handlers may have deleted the element or taken it out already. The parent is read after
  // this check because it may be a different one by now.
  if (!keep->usable() || !keep->parent) return;
  Node* parent = keep->parent;
  parent->remove_child(*keep);
  notify(*parent, Mutation{kChildrenChanged, {}, 0});
}

void Element::remove() {
  if (!is_valid()) return;
  NodePtr keep = node_;
  // A valid handle has a document, so it is used without a null test.
  if (keep->document()->root_node() == keep.get()) return;  // the root stays
  // Also for an element already out of the tree: its handlers still hear `detached`.
  if (auto* observer = observer_of(*keep)) observer->subtree_removing(*keep, true);
  // A handler may have deleted the element itself; the rest would then be done twice.
  if (!keep->alive) return;
  if (Node* parent = keep->parent) {
    parent->remove_child(*keep);
    notify(*parent, Mutation{kChildrenChanged, {}, 0});
  }
  // Comes last, so the parent's change is reported while the element still has its layer data.
  kill(*keep);
}

// Calls `fn` for the element before its children, and skips text nodes.
void Element::visit(const std::function<void(const Element&)>& fn) const {
  if (!is_valid()) return;
  fn(*this);
  // Copied after `fn` has run, so children that it added here are visited. The test in the loop
  // leaves out those moved away since.
  auto children = node_->children;
  for (const auto& child : children) {
    if (child->is_element() && child->parent == node_.get()) Element(child).visit(fn);
  }
}

}  // namespace engine::dom
