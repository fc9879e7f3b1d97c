#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::css {

// [name] or [name=value].
struct AttributeTest {
  std::string name;
  std::optional<std::string> value;
};

// One compound selector: type, #id, .classes, attribute tests, states, :root.
struct CompoundSelector {
  std::string tag;  // empty: any element
  std::string id;
  std::vector<std::string> classes;
  std::vector<AttributeTest> attributes;
  unsigned states = 0;
  bool root = false;
};

// " ", ">", "+" (the element right before), "~" (any element before, same parent).
enum class Combinator { descendant, child, adjacent, sibling };

// Compounds left to right; combinators[i] joins compounds[i] and compounds[i + 1].
struct ComplexSelector {
  std::vector<CompoundSelector> compounds;
  std::vector<Combinator> combinators;
  // ids << 16 | (classes + attributes + pseudo-classes) << 8 | types
  std::uint32_t specificity = 0;
};

// A group ("a, b"): matches when any member matches.
struct SelectorList {
  std::vector<ComplexSelector> selectors;
};

// Parses a selector group; nothing when any part of it is not understood
// (an unknown pseudo-class, a combinator we do not support, broken syntax).
std::optional<SelectorList> parse_selector_list(std::string_view text);

// Parsed once per distinct text; the GUI thread asks for the same few
// selectors over and over. Nothing for bad syntax.
std::shared_ptr<const SelectorList> cached_selector(std::string_view text);

}  // namespace engine::css
