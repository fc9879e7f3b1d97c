#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/css/stylesheet.h"

namespace engine::css {

// The rules of a cascade for one media type, each filed once under the
// rightmost compound's id, else its last class, else its tag, else among
// the rules for any element; an element is matched only against the rules
// its id, classes and tag can meet. It also records which states and
// attributes the rules test where, so a change restyles only what it can
// reach.
class RuleIndex {
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  using Buckets = std::unordered_map<std::string, std::vector<std::size_t>, NameHash, std::equal_to<>>;

 public:
  // Where in selectors a state or attribute is tested.
  struct Reach {
    unsigned subject_states = 0;   // on the element the rule styles
    unsigned ancestor_states = 0;  // on an ancestor of it
    unsigned sibling_states = 0;   // on an element before it or before an ancestor
    std::unordered_set<std::string> subject_attributes, ancestor_attributes, sibling_attributes;
  };

  // `sheets` in cascade order; the first `built_in` rules rank below every page rule.
  RuleIndex(const std::vector<const StyleSheet*>& sheets, std::size_t built_in, std::string_view media);

  // Indices of the rules that may match an element, in cascade order.
  void candidates(std::string_view id, std::string_view classes, std::string_view tag,
                  std::vector<std::size_t>& out) const;
  const StyleRule& rule(std::size_t index) const { return rules_[index]; }
  bool built_in(std::size_t index) const { return index < built_in_; }
  const Reach& reach() const { return reach_; }
  bool has_sibling_rules() const { return sibling_rules_; }

 private:
  void add(StyleRule rule);
  static void append(const Buckets& buckets, std::string_view key, std::vector<std::size_t>& out);
  void record_reach(const ComplexSelector& selector);

  std::vector<StyleRule> rules_;
  std::size_t built_in_ = 0;
  Buckets by_id_, by_class_, by_tag_;
  std::vector<std::size_t> any_;
  Reach reach_;
  bool sibling_rules_ = false;
};

}  // namespace engine::css
