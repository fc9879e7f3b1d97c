#include <algorithm>
#include <cstdint>
#include <vector>

#include "dom/html_names.h"
#include "engine/css/node_query.h"

namespace engine::css {
namespace {

// Tag, id, classes and attributes: what does not change with the node's states.
bool fixed_parts_match(const CompoundSelector& c, NodeQuery::Handle node, const NodeQuery& query) {
  if (!c.tag.empty() && query.name(node) != c.tag) return false;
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
  return true;
}

bool compound_matches(const CompoundSelector& c, NodeQuery::Handle node, const NodeQuery& query,
                      NodeQuery::Handle scope) {
  if ((query.states(node) & c.states) != c.states) return false;
  if (!fixed_parts_match(c, node, query)) return false;
  if (c.root && (scope ? node != scope : query.parent(node) != nullptr)) return false;
  return true;
}

// The answers one match keeps, per (node, compound and kind): an open
// addressing table reused by every match on the thread; a generation stamp
// empties it without touching its memory.
class MemoTable {
 public:
  void begin() {
    if (entries_.empty()) entries_.resize(256);
    if (++generation_ == 0) {
      for (auto& e : entries_) e.generation = 0;
      generation_ = 1;
    }
    used_ = 0;
  }

  const bool* find(const void* node, std::uintptr_t slot) const {
    for (std::size_t i = start(node, slot);; i = (i + 1) & (entries_.size() - 1)) {
      const Entry& e = entries_[i];
      if (e.generation != generation_) return nullptr;
      if (e.node == node && e.slot == slot) return &e.value;
    }
  }

  void put(const void* node, std::uintptr_t slot, bool value) {
    if ((used_ + 1) * 2 > entries_.size()) grow();
    for (std::size_t i = start(node, slot);; i = (i + 1) & (entries_.size() - 1)) {
      Entry& e = entries_[i];
      if (e.generation == generation_ && !(e.node == node && e.slot == slot)) continue;
      if (e.generation != generation_) ++used_;
      e = Entry{node, slot, generation_, value};
      return;
    }
  }

 private:
  struct Entry {
    const void* node = nullptr;
    std::uintptr_t slot = 0;
    std::uint32_t generation = 0;
    bool value = false;
  };

  std::size_t start(const void* node, std::uintptr_t slot) const {
    auto h = reinterpret_cast<std::uintptr_t>(node) * 0x9E3779B97F4A7C15ULL ^ (slot * 0xC2B2AE3D27D4EB4FULL);
    return static_cast<std::size_t>(h >> 17) & (entries_.size() - 1);
  }

  void grow() {
    std::vector<Entry> old;
    old.swap(entries_);
    entries_.resize(old.size() * 2);
    std::uint32_t generation = generation_;
    generation_ = 1;
    used_ = 0;
    for (const auto& e : old) {
      if (e.generation == generation) put(e.node, e.slot, e.value);
    }
  }

  std::vector<Entry> entries_;
  std::uint32_t generation_ = 0;
  std::size_t used_ = 0;
};

// Right to left: the last compound against the subject, then each compound
// before it against the parent, an ancestor, the previous sibling or an
// earlier sibling, as its combinator says. A descendant or general sibling
// combinator may try many nodes; each answer is kept per (compound, node),
// so no node is tried twice for the same compound and the work stays linear
// in the depth of the tree whatever the selector.
class Matcher {
 public:
  Matcher(const ComplexSelector& selector, const NodeQuery& query, NodeQuery::Handle scope)
      : s_(selector),
        query_(query),
        scope_(scope),
        greedy_(std::all_of(selector.combinators.begin(), selector.combinators.end(),
                            [](Combinator c) { return c == Combinator::descendant; })),
        memo_on_(!greedy_ && selector.compounds.size() > 2) {
    if (memo_on_) memo().begin();
  }

  bool subject(NodeQuery::Handle node) { return full(s_.compounds.size() - 1, node); }

 private:
  enum Kind : std::uintptr_t { kFull = 0, kUp = 1, kSide = 2 };
  using Step = NodeQuery::Handle (NodeQuery::*)(NodeQuery::Handle) const;

  static MemoTable& memo() {
    thread_local MemoTable table;
    return table;
  }

  bool full(std::size_t j, NodeQuery::Handle node) {
    if (!compound_matches(s_.compounds[j], node, query_, scope_)) return false;
    if (j == 0) return true;
    switch (s_.combinators[j - 1]) {
      case Combinator::child:
        return remembered(j - 1, query_.parent(node));
      case Combinator::adjacent:
        return remembered(j - 1, query_.previous_sibling(node));
      case Combinator::descendant:
        return any_along(j - 1, query_.parent(node), &NodeQuery::parent, kUp);
      case Combinator::sibling:
        return any_along(j - 1, query_.previous_sibling(node), &NodeQuery::previous_sibling, kSide);
    }
    return false;
  }

  bool remembered(std::size_t j, NodeQuery::Handle node) {
    if (!node) return false;
    if (!memo_on_) return full(j, node);
    if (const bool* known = memo().find(node, j * 4 + kFull)) return *known;
    bool result = full(j, node);
    memo().put(node, j * 4 + kFull, result);
    return result;
  }

  // Whether compound `j` (with everything before it) matches `node` or a node
  // further along `step`. Every node walked gets the answer.
  bool any_along(std::size_t j, NodeQuery::Handle node, Step step, Kind kind) {
    if (greedy_) {
      // With descendant combinators only, the nearest ancestor that matches
      // compound `j` leaves the most ancestors for the compounds before it:
      // when the rest fails from there, it fails from any higher one too.
      for (; node; node = (query_.*step)(node)) {
        if (compound_matches(s_.compounds[j], node, query_, scope_)) return full(j, node);
      }
      return false;
    }
    if (!memo_on_) {
      for (; node; node = (query_.*step)(node)) {
        if (full(j, node)) return true;
      }
      return false;
    }
    std::size_t first = walked_.size();
    bool result = false;
    for (; node; node = (query_.*step)(node)) {
      if (const bool* known = memo().find(node, j * 4 + kind)) {
        result = *known;
        break;
      }
      walked_.push_back(node);
      if (remembered(j, node)) {
        result = true;
        break;
      }
    }
    for (std::size_t i = first; i < walked_.size(); ++i) memo().put(walked_[i], j * 4 + kind, result);
    walked_.resize(first);
    return result;
  }

  const ComplexSelector& s_;
  const NodeQuery& query_;
  NodeQuery::Handle scope_;
  bool greedy_;   // descendant combinators only: no answer needs keeping
  bool memo_on_;  // with two compounds nothing can be asked twice
  std::vector<NodeQuery::Handle> walked_;
};

}  // namespace

bool NodeQuery::has_class(Handle node, std::string_view name) const {
  auto classes = attribute(node, "class");
  if (!classes) return false;
  std::string_view list = *classes;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && dom::is_space(list[i])) ++i;
    std::size_t start = i;
    while (i < list.size() && !dom::is_space(list[i])) ++i;
    if (list.substr(start, i - start) == name) return true;
  }
  return false;
}

bool could_match(const CompoundSelector& compound, NodeQuery::Handle node, const NodeQuery& query) {
  return fixed_parts_match(compound, node, query);
}

bool matches(const ComplexSelector& selector, NodeQuery::Handle node, const NodeQuery& query,
             NodeQuery::Handle scope) {
  if (selector.compounds.empty()) return false;
  return Matcher(selector, query, scope).subject(node);
}

bool matches(const SelectorList& list, NodeQuery::Handle node, const NodeQuery& query,
             NodeQuery::Handle scope) {
  for (const auto& selector : list.selectors) {
    if (matches(selector, node, query, scope)) return true;
  }
  return false;
}

}  // namespace engine::css
