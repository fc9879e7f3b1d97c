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
  // The following siblings a change of an element can reach: chains of "+"
  // reach as many elements as they have links, a "~" reaches them all.
  static constexpr std::size_t kAllSiblings = static_cast<std::size_t>(-1);

  // A compound that tests states, and what a change of those states on an
  // element it may match reaches: the element itself, its subtree (it stands
  // for an ancestor of what the rule styles) or its following siblings.
  struct StateTest {
    CompoundSelector compound;
    bool ancestor = false;
    std::size_t siblings = 0;
  };

  // Where in selectors states and attributes are tested.
  struct Reach {
    unsigned states = 0;  // tested anywhere
    std::vector<StateTest> state_tests;
    std::unordered_set<std::string> subject_attributes, ancestor_attributes;
    std::unordered_map<std::string, std::size_t> sibling_attributes;  // name -> following siblings reached
  };

  // `sheets` in cascade order; the first `built_in` rules rank below every page rule.
  RuleIndex(const std::vector<const StyleSheet*>& sheets, std::size_t built_in, std::string_view media);

  // Indices of the rules that may match an element, in cascade order.
  void candidates(std::string_view id, std::string_view classes, std::string_view tag,
                  std::vector<std::size_t>& out) const;
  const StyleRule& rule(std::size_t index) const { return rules_[index]; }
  bool built_in(std::size_t index) const { return index < built_in_; }
  const Reach& reach() const { return reach_; }
  bool has_sibling_rules() const { return sibling_reach_ > 0; }
  // The most following siblings that any rule's sibling combinators reach.
  std::size_t sibling_reach() const { return sibling_reach_; }

 private:
  void add(StyleRule rule);
  static void append(const Buckets& buckets, std::string_view key, std::vector<std::size_t>& out);
  void record_reach(const ComplexSelector& selector);
  void record_state_test(const CompoundSelector& compound, bool ancestor, std::size_t siblings);

  std::vector<StyleRule> rules_;
  std::size_t built_in_ = 0;
  Buckets by_id_, by_class_, by_tag_;
  std::vector<std::size_t> any_;
  Reach reach_;
  std::size_t sibling_reach_ = 0;
};

}  // namespace engine::css
