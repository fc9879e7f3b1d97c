#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/dom/element.h"

namespace engine::dom {

struct DocumentLink;

// What changed on one node; a notice may carry several.
enum ChangeKind : unsigned {
  kAttributeChanged = 1,
  kStateChanged = 2,
  kTextChanged = 4,
  kChildrenChanged = 8,
  kStyleChanged = 16,  // the computed style (rules, the style attribute or code)
};

// One change as the DOM reports it: `name` is the attribute or run-time style
// property, `states_before` the states before a state change.
struct Mutation {
  unsigned kind = 0;
  std::string_view name;
  unsigned states_before = 0;
};

// What a document tells the layers above it about its changes.
class DocumentObserver {
 public:
  virtual ~DocumentObserver() = default;
  // An attribute, state, run-time style, text or the children of `node` changed.
  virtual void node_changed(Node& node, const Mutation& mutation) = 0;
  // New elements joined the tree (parsed, cloned or inserted).
  virtual void subtree_inserted(Node& top) = 0;
  // Elements are about to leave the tree; `deleting` when they die.
  virtual void subtree_removing(Node& top, bool deleting) = 0;
  // Computed style is asked for: bring it up to date (and nothing more).
  virtual void style_needed() = 0;
};

// Gives the markup of a "res:" or other included address, or nothing.
using IncludeResolver = std::function<std::optional<std::string>(std::string_view url)>;

// A page: its element tree and where its includes come from.
class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Parses a whole page; the root is its single top-level element, or an
  // implied "html" holding everything written at the top.
  static std::unique_ptr<Document> parse(std::string_view html, IncludeResolver resolver = {});

  Element root() const;
  Node* root_node() const { return root_.get(); }
  Element create_element(std::string_view tag);

  void set_observer(DocumentObserver* observer) { observer_ = observer; }
  DocumentObserver* observer() const { return observer_; }
  const IncludeResolver& include_resolver() const { return resolver_; }
  // Internal: the block that this document's nodes share with it.
  const std::shared_ptr<DocumentLink>& link() const { return link_; }

 private:
  std::shared_ptr<DocumentLink> link_;
  std::shared_ptr<Node> root_;
  DocumentObserver* observer_ = nullptr;
  IncludeResolver resolver_;
};

}  // namespace engine::dom
