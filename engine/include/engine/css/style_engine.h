#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/css/computed_style.h"
#include "engine/css/stylesheet.h"
#include "engine/dom/document.h"
#include "engine/dom/element.h"

namespace engine::css {

// The cascade for one document: the built-in sheet, then the page's sheets
// in document order (<style> and <link rel=stylesheet>), then the style
// attribute, then style set by code. Style is recomputed lazily: mutations
// mark elements dirty and `update` restyles only the dirty subtrees.
class StyleEngine {
 public:
  // What a restyle changed for one element, in document order.
  struct Change {
    dom::NodePtr node;
    bool behaviors_changed = false;
    bool visibility_changed = false;
  };

  explicit StyleEngine(dom::Document& document);

  // Reads the sheets of the page; call once after the document is parsed.
  void load_sheets(const SheetResolver& resolver);
  void add_sheet(StyleSheet sheet);
  // "screen" or "contrast-screen"; restyles everything at the next update.
  void set_media_type(std::string media);
  const std::string& media_type() const { return media_; }

  // Restyles what is dirty; returns what changed since the last call.
  std::vector<Change> update();
  bool is_dirty() const;
  // Elements restyled since construction (for tests and benchmarks).
  std::size_t restyle_count() const { return restyled_; }

 private:
  void restyle(dom::Node& node, const ComputedStyle* parent, bool parent_displayed, bool force,
               std::vector<Change>& changes);
  ComputedStyle compute(const dom::Node& node, const ComputedStyle* parent) const;
  bool media_matches(const StyleRule& rule) const;

  dom::Document& document_;
  std::vector<StyleRule> rules_;
  std::size_t default_rules_ = 0;  // the built-in sheet comes first and ranks lowest
  std::string media_ = "screen";
  std::size_t restyled_ = 0;
};

// The computed style of an element, brought up to date first; an empty
// style for a dead element or one outside a document.
const ComputedStyle& style_of(const dom::Element& element);
// One computed property ("visibility", "-btnid"), or nothing.
std::optional<std::string> style_value(const dom::Element& element, std::string_view name);
// Shown: the element and all its ancestors are displayed and it is visible.
bool is_visible(const dom::Element& element);

}  // namespace engine::css
