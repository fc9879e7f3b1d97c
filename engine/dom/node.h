#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/attribute.h"

namespace engine::dom {

class Document;

// The one block that every node of a document shares with the document: the
// document clears it when it goes, so a node never follows a dangling pointer.
struct DocumentLink {
  Document* document = nullptr;
};

// The engine layers that keep data beside a node. Each layer owns its own
// record (style bookkeeping, handlers, boxes, control state) and the DOM
// never looks inside.
enum class Layer : std::size_t { style, events, layout, controls, paint, count };

class NodeData {
 public:
  virtual ~NodeData() = default;
};

enum class NodeKind : std::uint8_t { element, text };

// The storage of one element or text run, internal to the engine. Code
// outside the engine holds nodes only through `Element` handles. A node stays
// allocated while a handle holds it; it answers as deleted once `alive` turns
// false (the element was deleted) or its document is gone.
class Node : public std::enable_shared_from_this<Node> {
 public:
  Node(NodeKind kind, std::shared_ptr<DocumentLink> link) : link(std::move(link)), kind(kind) {}
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  bool is_element() const { return kind == NodeKind::element; }
  bool usable() const { return alive && document() != nullptr; }
  Document* document() const { return link ? link->document : nullptr; }
  const Attribute* find_attribute(std::string_view name) const;

  // Children: every change goes through these, so sibling positions stay cached.
  void insert_children(std::size_t at, std::vector<std::shared_ptr<Node>> nodes);
  void append_child(std::shared_ptr<Node> child);
  std::shared_ptr<Node> remove_child(Node& child);
  std::vector<std::shared_ptr<Node>> take_children();
  // Position in the parent's children; the index among its element siblings (-1 without parent).
  std::size_t position() const;
  int element_index() const;
  Node* previous_element() const;
  Node* next_element() const;

  // The record a layer keeps beside this node, made on first use.
  template <typename T>
  T& data() {
    auto& slot = layers[static_cast<std::size_t>(T::kLayer)];
    if (!slot) slot = std::make_unique<T>();
    return static_cast<T&>(*slot);
  }
  template <typename T>
  T* find_data() const {
    return static_cast<T*>(layers[static_cast<std::size_t>(T::kLayer)].get());
  }

  // Style set by code at run time; it outranks every rule and the style attribute.
  using RuntimeStyle = std::vector<std::pair<std::string, std::string>>;
  const RuntimeStyle& runtime_style() const;
  RuntimeStyle& runtime_style_to_change();  // made on first use

  // The members are ordered so that a node packs small: a long list holds many.
  std::string tag;   // lower case; elements only
  std::string text;  // text runs only
  std::vector<Attribute> attributes;
  std::vector<std::shared_ptr<Node>> children;  // read freely; change through the methods above
  Node* parent = nullptr;
  std::shared_ptr<DocumentLink> link;
  std::array<std::unique_ptr<NodeData>, static_cast<std::size_t>(Layer::count)> layers;

 private:
  void reindex() const;
  std::unique_ptr<RuntimeStyle> runtime_style_;  // rarely set: kept apart
  mutable std::uint32_t position_ = 0;
  mutable int element_index_ = -1;

 public:
  unsigned states = 0;
  NodeKind kind;
  bool alive = true;

 private:
  mutable bool children_indexed_ = true;  // positions of the children are current
};

using NodePtr = std::shared_ptr<Node>;

}  // namespace engine::dom
