/*
 * Sorts the rules for one media type into buckets, so that an element need not be tried against
 * the whole cascade. The constructor walks the sheets in order and passes each kept rule to add,
 * which records what the selector depends on and then files the rule. A rule's index is its place
 * in rules_ and thus in the cascade; the buckets hold these indices, and candidates gathers and
 * sorts them.
 */
#include "css/rule_index.h"

#include <algorithm>

#include "dom/html_names.h"

namespace engine::css {
namespace {

bool media_matches(const StyleRule& rule, std::string_view media) {
  if (rule.media.empty()) return true;
  return std::any_of(rule.media.begin(), rule.media.end(),
                     [&](const std::string& m) { return m == media || m == "all"; });
}

}  // namespace

RuleIndex::RuleIndex(const std::vector<const StyleSheet*>& sheets, std::size_t built_in,
                     std::string_view media) {
  std::size_t seen = 0;
  for (const StyleSheet* sheet : sheets) {
    for (const auto& rule : sheet->rules) {
      // Counts dropped rules too, because built_in is a number of rules before media filtering.
      // built_in_ then counts the kept ones: of 10 built-in rules with 3 for another medium,
      // indices 0 to 6 are built in.
      bool is_built_in = seen++ < built_in;
      if (!media_matches(rule, media)) continue;
      if (is_built_in) ++built_in_;
      add(rule);
    }
  }
}

void RuleIndex::append(const Buckets& buckets, std::string_view key, std::vector<std::size_t>& out) {
  if (buckets.empty()) return;
  auto it = buckets.find(key);
  if (it != buckets.end()) out.insert(out.end(), it->second.begin(), it->second.end());
}

void RuleIndex::add(StyleRule rule) {
  // This is the rule's future place in rules_, so it must be taken before push_back. subject
  // refers into rule, which is why the filing comes before the move.
  std::size_t index = rules_.size();
  record_reach(rule.selector);
  const CompoundSelector& subject = rule.selector.compounds.back();
  if (!subject.id.empty()) {
    by_id_[subject.id].push_back(index);
  } else if (!subject.classes.empty()) {
    // The last class written is usually the most particular (".row.selected").
    by_class_[subject.classes.back()].push_back(index);
  } else if (!subject.tag.empty()) {
    by_tag_[subject.tag].push_back(index);
  } else {
    any_.push_back(index);
  }
  rule.order = index;
  rules_.push_back(std::move(rule));
}

namespace {

// How many following siblings a change of compound `i` reaches through the
// sibling combinators right after it (0 when the next one is not a sibling's).
std::size_t siblings_reached(const ComplexSelector& selector, std::size_t i) {
  // For "a + b + c", a reaches 2 and b reaches 1; in "a + b ~ c" a reaches all, and in "a + b > c"
  // the child combinator stops the count at 1.
  std::size_t reached = 0;
  for (std::size_t j = i; j < selector.combinators.size(); ++j) {
    Combinator c = selector.combinators[j];
    if (c == Combinator::sibling) return RuleIndex::kAllSiblings;
    if (c != Combinator::adjacent) break;
    ++reached;
  }
  return reached;
}

// Classes and attributes are compared in written order, so ".a.b" and ".b.a" differ; that costs a
// spare state test but loses nothing.
bool same_compound(const CompoundSelector& a, const CompoundSelector& b) {
  auto same_attributes = std::equal(
      a.attributes.begin(), a.attributes.end(), b.attributes.begin(), b.attributes.end(),
      [](const AttributeTest& x, const AttributeTest& y) { return x.name == y.name && x.value == y.value; });
  return a.tag == b.tag && a.id == b.id && a.classes == b.classes && a.states == b.states &&
         a.root == b.root && same_attributes;
}

}  // namespace

void RuleIndex::record_state_test(const CompoundSelector& compound, bool ancestor, std::size_t siblings) {
  reach_.states |= compound.states;
  // Pages repeat the same hovered row in many rules: keep one test for it.
  for (const StateTest& test : reach_.state_tests) {
    if (test.ancestor == ancestor && test.siblings == siblings && same_compound(test.compound, compound))
      return;
  }
  reach_.state_tests.push_back({compound, ancestor, siblings});
}

void RuleIndex::record_reach(const ComplexSelector& selector) {
  const auto& compounds = selector.compounds;
  for (std::size_t i = 0; i < compounds.size(); ++i) {
    const CompoundSelector& c = compounds[i];
    bool subject = i + 1 == compounds.size();
    std::size_t siblings = subject ? 0 : siblings_reached(selector, i);
    bool ancestor = !subject && siblings == 0;
    sibling_reach_ = std::max(sibling_reach_, siblings);
    if (c.states) record_state_test(c, ancestor, siblings);
    std::vector<std::string> names;
    if (!c.id.empty()) names.emplace_back("id");
    if (!c.classes.empty()) names.emplace_back("class");
    for (const auto& test : c.attributes) names.push_back(test.name);
    for (auto& name : names) {
      if (siblings > 0) {
        // Several rules may test the same name, so the widest reach is kept; kAllSiblings is the
        // largest size_t and wins over any chain.
        auto& reached = reach_.sibling_attributes[name];
        reached = std::max(reached, siblings);
      } else {
        (ancestor ? reach_.ancestor_attributes : reach_.subject_attributes).insert(std::move(name));
      }
    }
  }
}

void RuleIndex::candidates(std::string_view id, std::string_view classes, std::string_view tag,
                           std::vector<std::size_t>& out) const {
  out.clear();
  out.insert(out.end(), any_.begin(), any_.end());
  append(by_tag_, tag, out);
  if (!id.empty()) append(by_id_, id, out);
  std::size_t i = 0;
  while (i < classes.size() && !by_class_.empty()) {
    while (i < classes.size() && dom::is_space(classes[i])) ++i;
    std::size_t start = i;
    while (i < classes.size() && !dom::is_space(classes[i])) ++i;
    if (i > start) append(by_class_, classes.substr(start, i - start), out);
  }
  // Sorting by index restores cascade order across buckets. Duplicates come from a class written
  // twice in the attribute: "row row" appends the same bucket twice, and unique needs equal
  // indices side by side.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace engine::css
