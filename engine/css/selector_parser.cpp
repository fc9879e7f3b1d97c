/*
 * Turns selector text into compounds joined by combinators, and keeps the results for reuse. On a
 * miss, cached_selector calls parse_selector_list, which splits the text at commas and gives each
 * part to its own SelectorReader. The reader moves one position forward through its part, and its
 * helpers report failure at the first thing they do not understand. One bad part rejects the whole
 * list, as CSS requires.
 */
#include <cctype>
#include <map>
#include <mutex>

#include "dom/html_names.h"
#include "engine/css/selector.h"
#include "engine/dom/states.h"

namespace engine::css {
namespace {

using dom::is_space;

bool is_combinator(char c) { return c == '>' || c == '+' || c == '~'; }
bool is_name_char(char c) {
  auto u = static_cast<unsigned char>(c);
  // Bytes from 0x80 up count as name characters, so a multi-byte UTF-8 name is not cut in two.
  return std::isalnum(u) || c == '-' || c == '_' || u >= 0x80;
}
// A reader over one member of a group, with the position in the text.
class SelectorReader {
 public:
  explicit SelectorReader(std::string_view text) : text_(text) {}

  // A result has one combinator fewer than compounds: combinators[i] joins compounds[i] to the
  // next, which RuleIndex relies on.
  std::optional<ComplexSelector> read() {
    ComplexSelector selector;
    skip_spaces();
    while (!at_end()) {
      CompoundSelector compound;
      if (!read_compound(compound)) return std::nullopt;
      selector.compounds.push_back(std::move(compound));
      // A space alone means descendant, but around >, + or ~ it means nothing, so the choice waits
      // until the next character is seen: "a > b" gets one child combinator.
      bool spaced = skip_spaces();
      if (at_end()) break;
      if (is_combinator(peek())) {
        char c = text_[pos_++];
        skip_spaces();
        selector.combinators.push_back(c == '>'   ? Combinator::child
                                       : c == '+' ? Combinator::adjacent
                                                  : Combinator::sibling);
      } else if (spaced) {
        selector.combinators.push_back(Combinator::descendant);
      } else {
        return std::nullopt;
      }
      // Trailing spaces have already ended the loop above, so text that runs out here stops after
      // a combinator, as in "a >".
      if (at_end()) return std::nullopt;
    }
    if (selector.compounds.empty()) return std::nullopt;
    selector.specificity = specificity(selector);
    return selector;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  bool skip_spaces() {
    std::size_t start = pos_;
    while (!at_end() && is_space(peek())) ++pos_;
    return pos_ != start;
  }
  std::string read_name() {
    std::size_t start = pos_;
    while (!at_end() && is_name_char(peek())) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  bool read_compound(CompoundSelector& out) {
    // Tells "*", which leaves no trace in out, from a compound that is missing, as in "> a" or "a
    // > > b".
    bool any = false;
    if (!at_end() && peek() == '*') {
      ++pos_;
      any = true;
    } else if (!at_end() && is_name_char(peek())) {
      out.tag = dom::ascii_lower(read_name());
      any = true;
    }
    while (!at_end() && !is_space(peek()) && !is_combinator(peek())) {
      if (!read_qualifier(out)) return false;
      any = true;
    }
    return any;
  }

  bool read_qualifier(CompoundSelector& out) {
    char c = text_[pos_++];
    if (c == '#') {
      out.id = read_name();
      return !out.id.empty();
    }
    if (c == '.') {
      out.classes.push_back(read_name());
      return !out.classes.back().empty();
    }
    if (c == '[') return read_attribute(out);
    if (c == ':') return read_pseudo(out);
    return false;
  }

  bool read_attribute(CompoundSelector& out) {
    skip_spaces();
    AttributeTest test{dom::ascii_lower(read_name()), std::nullopt};
    skip_spaces();
    if (test.name.empty() || at_end()) return false;
    // Only presence and equality are understood: in "[a~=b]" the ~ is neither = nor ], so the
    // selector is refused.
    if (peek() == '=') {
      ++pos_;
      skip_spaces();
      test.value = read_attribute_value();
      if (!test.value) return false;
      skip_spaces();
    }
    if (at_end() || peek() != ']') return false;
    ++pos_;
    out.attributes.push_back(std::move(test));
    return true;
  }

  std::optional<std::string> read_attribute_value() {
    if (at_end()) return std::nullopt;
    char quote = peek();
    if (quote == '"' || quote == '\'') {
      auto end = text_.find(quote, pos_ + 1);
      if (end == std::string_view::npos) return std::nullopt;
      std::string value(text_.substr(pos_ + 1, end - pos_ - 1));
      pos_ = end + 1;
      return value;
    }
    // An unquoted value may be empty: "[a=]" tests for an empty string, while nullopt would mean a
    // failed read.
    std::size_t start = pos_;
    while (!at_end() && peek() != ']' && !is_space(peek())) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  bool read_pseudo(CompoundSelector& out) {
    std::string name = dom::ascii_lower(read_name());
    if (name == "root") {
      out.root = true;
      return true;
    }
    auto state = dom::state_from_name(name);
    if (!state) return false;
    out.states |= *state;
    return true;
  }

  static std::uint32_t specificity(const ComplexSelector& selector) {
    std::uint32_t ids = 0, classes = 0, types = 0;
    for (const auto& c : selector.compounds) {
      ids += c.id.empty() ? 0 : 1;
      classes += static_cast<std::uint32_t>(c.classes.size() + c.attributes.size()) + (c.root ? 1 : 0) +
                 static_cast<std::uint32_t>(__builtin_popcount(c.states));
      types += c.tag.empty() ? 0 : 1;
    }
    // Packs the three counts into a byte each, so that a plain integer comparison ranks ids over
    // classes over tags. "#nav li.row.selected" counts 1, 2 and 1, giving 0x010201. The cap at 255
    // keeps 256 classes from carrying over into an id.
    return std::min(ids, 255u) << 16 | std::min(classes, 255u) << 8 | std::min(types, 255u);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Splits at commas that are not inside an attribute test.
std::vector<std::string_view> split_group(std::string_view text) {
  std::vector<std::string_view> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']') --depth;
    if (text[i] == ',' && depth == 0) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // Runs even for empty text or after a last comma, so "a," yields an empty part, which read
  // refuses.
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

std::optional<SelectorList> parse_selector_list(std::string_view text) {
  SelectorList list;
  for (std::string_view part : split_group(text)) {
    auto selector = SelectorReader(part).read();
    if (!selector) return std::nullopt;
    list.selectors.push_back(std::move(*selector));
  }
  return list;
}

std::shared_ptr<const SelectorList> cached_selector(std::string_view text) {
  static std::mutex mutex;
  // The transparent less<> lets find take a string_view without building a string.
  static std::map<std::string, std::shared_ptr<const SelectorList>, std::less<>> cache;
  constexpr std::size_t kMaxEntries = 4096;
  std::lock_guard lock(mutex);
  auto it = cache.find(text);
  if (it != cache.end()) return it->second;
  auto parsed = parse_selector_list(text);
  std::shared_ptr<const SelectorList> entry;
  // For invalid text entry stays null and is cached like that, so a bad selector used again is not
  // parsed again.
  if (parsed) entry = std::make_shared<const SelectorList>(std::move(*parsed));
  // Formatted selectors ("[msg-id=17]") are endless; start over rather than grow.
  if (cache.size() >= kMaxEntries) cache.clear();
  cache.emplace(std::string(text), entry);
  return entry;
}

}  // namespace engine::css
