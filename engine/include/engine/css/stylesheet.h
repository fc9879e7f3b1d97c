#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/css/selector.h"

namespace engine::css {

struct Declaration {
  std::string name;   // lower case
  std::string value;  // blanks collapsed, "!important" removed
  bool important = false;
};

// One selector of a rule with the rule's declarations. A rule written with a
// group becomes one StyleRule per member, each with its own specificity.
struct StyleRule {
  ComplexSelector selector;
  std::shared_ptr<const std::vector<Declaration>> declarations;
  std::vector<std::string> media;  // empty: every media type
  std::size_t order = 0;           // position in the cascade, set by the engine
};

struct StyleSheet {
  std::vector<StyleRule> rules;
};

// Gives the text of an @import-ed or linked sheet, or nothing.
using SheetResolver = std::function<std::optional<std::string>(std::string_view url)>;

// What one load of a page's sheets has imported so far. An address is
// imported once per load and a load imports a bounded number of sheets, so
// sheets that import each other (or themselves) cost a few parses, not an
// exponential number.
struct ImportLog {
  static constexpr std::size_t kMaxSheets = 64;
  std::set<std::string, std::less<>> addresses;  // linked and imported so far
  std::size_t imported = 0;
};

// Parses a sheet leniently: a rule that cannot be read is skipped, the rest
// stay. `media` applies to every rule (from <style media=...>). Imports are
// counted in `log` when given, else in a log of this sheet's own.
StyleSheet parse_stylesheet(std::string_view text, const std::vector<std::string>& media = {},
                            const SheetResolver& resolver = {}, ImportLog* log = nullptr);
// Parses "name: value; name: value" as in a style attribute.
std::vector<Declaration> parse_declarations(std::string_view text);
// Splits a media list ("screen, contrast-screen") into lower-case names.
std::vector<std::string> parse_media_list(std::string_view text);

}  // namespace engine::css
