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

void RuleIndex::record_reach(const ComplexSelector& selector) {
  const auto& compounds = selector.compounds;
  for (std::size_t i = 0; i < compounds.size(); ++i) {
    const CompoundSelector& c = compounds[i];
    unsigned* states = &reach_.subject_states;
    auto* attributes = &reach_.subject_attributes;
    if (i + 1 < compounds.size()) {
      Combinator next = selector.combinators[i];
      bool sibling = next == Combinator::adjacent || next == Combinator::sibling;
      sibling_rules_ |= sibling;
      states = sibling ? &reach_.sibling_states : &reach_.ancestor_states;
      attributes = sibling ? &reach_.sibling_attributes : &reach_.ancestor_attributes;
    }
    *states |= c.states;
    if (!c.id.empty()) attributes->insert("id");
    if (!c.classes.empty()) attributes->insert("class");
    for (const auto& test : c.attributes) attributes->insert(test.name);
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
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace engine::css
