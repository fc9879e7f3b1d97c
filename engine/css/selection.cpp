/*
 * Finds elements by selector text: below a scope, upwards from an element, or by testing one
 * element. Each entry point gets the parsed list from cached_selector and treats a null list as no
 * match, so bad selector text gives an empty result, not an error. Holding the shared pointer
 * keeps the list alive even if the cache is cleared meanwhile.
 */
#include "engine/css/selection.h"

#include "css/dom_node_query.h"

namespace engine::css {
namespace {

// Preorder walk below `node`; stops when `visit` returns false.
template <typename Visit>
bool walk(const dom::Node& node, Visit& visit) {
  for (const auto& child : node.children) {
    if (!child->is_element()) continue;
    if (!visit(child)) return false;
    if (!walk(*child, visit)) return false;
  }
  return true;
}

template <typename Visit>
void search(const dom::Element& scope, std::string_view selector, Visit&& on_match) {
  dom::Node* root = scope.node();
  auto list = cached_selector(selector);
  if (!root || !list) return;
  const auto& query = DomNodeQuery::instance();
  auto visit = [&](const dom::NodePtr& node) {
    // A node that does not match yields true, so the walk goes on; a match leaves that choice to
    // on_match.
    return !matches(*list, node.get(), query, root) || on_match(node);
  };
  // Starts with the children, so the scope element itself is never found.
  walk(*root, visit);
}

}  // namespace

std::vector<dom::Element> select_all(const dom::Element& scope, std::string_view selector) {
  std::vector<dom::Element> found;
  search(scope, selector, [&](const dom::NodePtr& node) {
    found.emplace_back(node);
    return true;
  });
  return found;
}

dom::Element select_first(const dom::Element& scope, std::string_view selector) {
  dom::Element found;
  search(scope, selector, [&](const dom::NodePtr& node) {
    found = dom::Element(node);
    return false;
  });
  return found;
}

dom::Element closest(const dom::Element& element, std::string_view selector) {
  auto list = cached_selector(selector);
  if (!element || !list) return {};
  const auto& query = DomNodeQuery::instance();
  // The element itself is tried before its ancestors.
  for (dom::Node* node = element.node(); node; node = node->parent) {
    if (matches(*list, node, query)) return dom::Element(node->shared_from_this());
  }
  return {};
}

bool matches(const dom::Element& element, std::string_view selector) {
  auto list = cached_selector(selector);
  return element && list && matches(*list, element.node(), DomNodeQuery::instance());
}

}  // namespace engine::css
