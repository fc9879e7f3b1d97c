#include "engine/dom/document.h"

#include "dom/html_parser.h"
#include "dom/node.h"

namespace engine::dom {

Document::Document() : link_(std::make_shared<DocumentLink>(DocumentLink{this})) {}

// Handles may outlive the document: every node of it, in the tree or not,
// shares the link, which answers "no document" from here on. The tree's
// layer data (handlers, style) goes with it; the walk keeps its own stack,
// as the tree may be deeper than the call stack allows.
Document::~Document() {
  link_->document = nullptr;
  std::vector<Node*> pending;
  if (root_) pending.push_back(root_.get());
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    node->alive = false;
    for (auto& layer : node->layers) layer.reset();
    for (auto& child : node->children) pending.push_back(child.get());
  }
}

std::unique_ptr<Document> Document::parse(std::string_view html, IncludeResolver resolver) {
  auto document = std::make_unique<Document>();
  document->resolver_ = std::move(resolver);
  std::vector<NodePtr> nodes = parse_fragment(html, *document);
  NodePtr single;
  int elements = 0;
  for (const auto& node : nodes) {
    if (!node->is_element()) continue;
    ++elements;
    single = node;
  }
  if (elements == 1) {
    document->root_ = single;
    return document;
  }
  auto root = std::make_shared<Node>(NodeKind::element, document->link_);
  root->tag = "html";
  root->insert_children(0, std::move(nodes));
  document->root_ = root;
  return document;
}

Element Document::root() const { return Element(root_); }

Element Document::create_element(std::string_view tag) {
  auto node = std::make_shared<Node>(NodeKind::element, link_);
  node->tag = std::string(tag);
  return Element(node);
}

}  // namespace engine::dom
