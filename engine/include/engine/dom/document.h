#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/dom/element.h"
#include "engine/dom/node.h"

namespace engine::dom {

// What a document tells the layers above it about its changes.
class DocumentObserver {
 public:
  virtual ~DocumentObserver() = default;
  // An attribute, state or run-time style changed, or nodes moved: style is
  // stale and will be recomputed lazily.
  virtual void style_invalidated() = 0;
  // New elements joined the tree (parsed, cloned or inserted).
  virtual void subtree_inserted(Node& top) = 0;
  // Elements are about to leave the tree; `deleting` when they die.
  virtual void subtree_removing(Node& top, bool deleting) = 0;
  // Computed style is asked for: bring it up to date.
  virtual void style_needed() = 0;
  // An element's states changed (code set the focus state, for example).
  virtual void states_changed(Node& /*node*/, unsigned /*before*/) {}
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

  Element root() const { return Element(root_); }
  Node* root_node() const { return root_.get(); }
  Element create_element(std::string_view tag);

  void set_observer(DocumentObserver* observer) { observer_ = observer; }
  DocumentObserver* observer() const { return observer_; }
  const IncludeResolver& include_resolver() const { return resolver_; }

  // Internal: used by the parser to adopt the root.
  void set_root(NodePtr root);

 private:
  NodePtr root_;
  DocumentObserver* observer_ = nullptr;
  IncludeResolver resolver_;
};

}  // namespace engine::dom
