#include "engine/dom/document.h"

#include "engine/dom/html_parser.h"

namespace engine::dom {
namespace {

void orphan(Node& node) {
  node.alive = false;
  node.document = nullptr;
  node.attachments.clear();
  for (auto& child : node.children) orphan(*child);
}

}  // namespace

Document::Document() = default;

// Handles may outlive the document; its elements then answer as deleted.
Document::~Document() {
  if (root_) orphan(*root_);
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
    document->set_root(single);
    return document;
  }
  auto root = std::make_shared<Node>(NodeKind::element);
  root->tag = "html";
  root->document = document.get();
  for (auto& node : nodes) {
    node->parent = root.get();
    root->children.push_back(node);
  }
  document->set_root(root);
  return document;
}

void Document::set_root(NodePtr root) {
  root_ = std::move(root);
  root_->parent = nullptr;
}

Element Document::create_element(std::string_view tag) {
  auto node = std::make_shared<Node>(NodeKind::element);
  node->tag = std::string(tag);
  node->document = this;
  return Element(node);
}

}  // namespace engine::dom
