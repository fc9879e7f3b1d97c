#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/dom/attribute.h"

namespace engine::dom {

class Document;
class Node;
using NodePtr = std::shared_ptr<Node>;

// A handle to an element. Handles are cheap to copy and stay safe after the
// element is deleted or its document is gone: every operation on a dead or
// empty handle does nothing and every query answers empty.
class Element {
 public:
  Element() = default;
  explicit Element(NodePtr node);

  bool is_valid() const;
  explicit operator bool() const { return is_valid(); }
  bool operator==(const Element& other) const { return node_ == other.node_; }
  // Internal: the node behind a valid handle, or null.
  Node* node() const { return is_valid() ? node_.get() : nullptr; }
  const NodePtr& node_ptr() const { return node_; }
  Document* document() const;

  // Tree.
  std::string tag() const;
  Element parent() const;
  Element root() const;  // the topmost ancestor (the document root when attached)
  std::size_t child_count() const;
  Element child(std::size_t index) const;
  std::vector<Element> children() const;
  int index() const;  // among the parent's element children, -1 when none
  Element next_sibling() const;
  Element previous_sibling() const;
  bool is_inside_document() const;

  // Attributes, in source order.
  std::optional<std::string> get_attribute(std::string_view name) const;
  std::string attribute(std::string_view name) const;  // "" when missing
  bool has_attribute(std::string_view name) const;
  void set_attribute(std::string_view name, std::string_view value);
  void remove_attribute(std::string_view name);
  std::vector<Attribute> attributes() const;

  // States.
  unsigned states() const;
  bool has_state(unsigned bits) const;
  void set_state(unsigned set, unsigned clear = 0);

  // Run-time style, the "style attribute" that code sets ("visibility").
  void set_style_attribute(std::string_view name, std::string_view value);
  void clear_style_attribute(std::string_view name);

  // Text and markup (UTF-8).
  std::string text() const;
  void set_text(std::string_view text);
  std::string inner_html() const;
  std::string outer_html() const;
  void set_inner_html(std::string_view html);
  void prepend_html(std::string_view html);  // before the first child
  void append_html(std::string_view html);   // after the last child

  // Structure changes. `insert` puts `child` before the element child that
  // holds `index` now (at the end when there is none), moving it when it is
  // already in a tree; inserting an element before itself leaves it in place.
  Element clone() const;  // a detached deep copy without states
  void insert(const Element& child, std::size_t index);
  void append(const Element& child);
  void detach();  // out of the tree, still usable
  void remove();  // deleted: detached from handlers and timers, handle dead

  // Calls `fn` for this element and every element below it, in document order.
  void visit(const std::function<void(const Element&)>& fn) const;

 private:
  NodePtr node_;
};

}  // namespace engine::dom

template <>
struct std::hash<engine::dom::Element> {
  std::size_t operator()(const engine::dom::Element& e) const noexcept {
    return std::hash<const void*>()(e.node_ptr().get());
  }
};
