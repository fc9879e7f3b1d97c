#pragma once

#include <optional>
#include <string_view>

#include "engine/css/selector.h"

namespace engine::css {

// What selector matching may ask about a node: the matcher never sees the
// tree itself, so it runs on any tree that answers these questions.
class NodeQuery {
 public:
  using Handle = const void*;
  virtual ~NodeQuery() = default;
  virtual std::string_view name(Handle node) const = 0;
  virtual std::optional<std::string_view> attribute(Handle node, std::string_view name) const = 0;
  virtual Handle parent(Handle node) const = 0;
  // The element right before `node` among its parent's children, or null.
  virtual Handle previous_sibling(Handle node) const = 0;
  virtual unsigned states(Handle node) const = 0;
  virtual bool has_class(Handle node, std::string_view name) const;
};

// Whether the node matches the compound in some state: its name, id,
// classes and attributes are tested, its states and ":root" are not.
bool could_match(const CompoundSelector& compound, NodeQuery::Handle node, const NodeQuery& query);

// `scope` is the element that ":root" stands for; null means the top of the
// tree (a node without parent).
bool matches(const ComplexSelector& selector, NodeQuery::Handle node, const NodeQuery& query,
             NodeQuery::Handle scope = nullptr);
bool matches(const SelectorList& list, NodeQuery::Handle node, const NodeQuery& query,
             NodeQuery::Handle scope = nullptr);

}  // namespace engine::css
