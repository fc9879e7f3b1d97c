#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::css {
class ComputedStyle;
}
namespace engine::events {
struct Attachment;
}

namespace engine::dom {

class Document;

enum class NodeKind { element, text };

// One attribute as written. A bare attribute (`<p prev>`) has no value and is
// written back bare; an attribute set by code always has a value.
struct Attribute {
  std::string name;
  std::string value;
  bool bare = false;
};

// The storage of one element or text run. Code outside the engine holds
// nodes only through `Element` handles; the layers of the engine reach the
// bookkeeping fields directly. A node stays allocated while a handle holds it;
// `alive` turns false when the element is deleted or its document goes away.
class Node : public std::enable_shared_from_this<Node> {
 public:
  explicit Node(NodeKind kind) : kind(kind) {}
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  bool is_element() const { return kind == NodeKind::element; }
  // Index among the parent's element children, or -1.
  int element_index() const;
  const Attribute* find_attribute(std::string_view name) const;
  // Marks this element for restyle (with its subtree) and its ancestors as
  // leading to it, then tells the document's observer.
  void invalidate_style();

  NodeKind kind;
  std::string tag;   // lower case; elements only
  std::string text;  // text runs only
  std::vector<Attribute> attributes;
  // Style set by code at run time; it outranks every rule and the style attribute.
  std::vector<std::pair<std::string, std::string>> runtime_style;
  unsigned states = 0;
  std::vector<std::shared_ptr<Node>> children;
  Node* parent = nullptr;
  Document* document = nullptr;
  bool alive = true;

  // Style bookkeeping of the css layer.
  std::shared_ptr<const css::ComputedStyle> style;
  bool style_dirty = true;         // this element and its subtree need restyle
  bool child_style_dirty = false;  // some descendant needs restyle
  bool shown = false;              // effective visibility at the last restyle
  bool shown_known = false;

  // Handlers attached to this element, in attach order (events layer).
  std::vector<std::shared_ptr<events::Attachment>> attachments;
};

using NodePtr = std::shared_ptr<Node>;

}  // namespace engine::dom
