#include "engine/css/node_query.h"

namespace engine::css {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool compound_matches(const CompoundSelector& c, NodeQuery::Handle node, const NodeQuery& query,
                      NodeQuery::Handle scope) {
  if (!c.tag.empty() && query.name(node) != c.tag) return false;
  if ((query.states(node) & c.states) != c.states) return false;
  if (!c.id.empty()) {
    auto id = query.attribute(node, "id");
    if (!id || *id != c.id) return false;
  }
  for (const auto& name : c.classes) {
    if (!query.has_class(node, name)) return false;
  }
  for (const auto& test : c.attributes) {
    auto value = query.attribute(node, test.name);
    if (!value || (test.value && *value != *test.value)) return false;
  }
  if (c.root && (scope ? node != scope : query.parent(node) != nullptr)) return false;
  return true;
}

// Right to left: compound `i` against `node`, then the rest against ancestors.
bool match_from(const ComplexSelector& s, std::size_t i, NodeQuery::Handle node, const NodeQuery& query,
                NodeQuery::Handle scope) {
  if (!compound_matches(s.compounds[i], node, query, scope)) return false;
  if (i == 0) return true;
  if (s.combinators[i - 1] == Combinator::child) {
    auto parent = query.parent(node);
    return parent && match_from(s, i - 1, parent, query, scope);
  }
  for (auto up = query.parent(node); up; up = query.parent(up)) {
    if (match_from(s, i - 1, up, query, scope)) return true;
  }
  return false;
}

}  // namespace

bool NodeQuery::has_class(Handle node, std::string_view name) const {
  auto classes = attribute(node, "class");
  if (!classes) return false;
  std::string_view list = *classes;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && is_space(list[i])) ++i;
    std::size_t start = i;
    while (i < list.size() && !is_space(list[i])) ++i;
    if (list.substr(start, i - start) == name) return true;
  }
  return false;
}

bool matches(const ComplexSelector& selector, NodeQuery::Handle node, const NodeQuery& query,
             NodeQuery::Handle scope) {
  if (selector.compounds.empty()) return false;
  return match_from(selector, selector.compounds.size() - 1, node, query, scope);
}

bool matches(const SelectorList& list, NodeQuery::Handle node, const NodeQuery& query,
             NodeQuery::Handle scope) {
  for (const auto& selector : list.selectors) {
    if (matches(selector, node, query, scope)) return true;
  }
  return false;
}

}  // namespace engine::css
