#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/css/computed_style.h"

namespace engine::css {

// The styles computed so far, by parent style and matched rules. Elements
// with the same parent style, the same matched rules and no style of their
// own compute the same values, so they share one style object: the rows of
// a list and the cells of those rows (cousins) hold one style each. Entries
// hold no style alive; a style nobody uses any more is dropped from here.
class StyleShare {
 public:
  using StylePtr = std::shared_ptr<const ComputedStyle>;

  StylePtr find(const StylePtr& parent, const std::vector<std::size_t>& matched) const;
  void add(const StylePtr& parent, const std::vector<std::size_t>& matched, const StylePtr& style);
  // Matched rules are numbered by the rule index: a new index starts over.
  void clear();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const ComputedStyle> parent;
    std::vector<std::size_t> matched;
    std::weak_ptr<const ComputedStyle> style;
  };
  static std::size_t key(const ComputedStyle* parent, const std::vector<std::size_t>& matched);
  void drop_unused();

  std::unordered_multimap<std::size_t, Entry> entries_;
  std::size_t next_sweep_ = 256;
};

}  // namespace engine::css
