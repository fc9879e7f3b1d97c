#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/css/computed_style.h"
#include "engine/css/stylesheet.h"
#include "engine/dom/document.h"
#include "engine/dom/element.h"

namespace engine::css {

class RuleIndex;
class StyleShare;

// The cascade for one document: the built-in sheet, then the page's sheets
// in document order (<style> and <link rel=stylesheet>), then the style
// attribute, then `!important` declarations, then style set by code, which
// wins over everything. Style is recomputed lazily: the page tells the
// engine what changed and `update` restyles only what that can affect.
class StyleEngine {
 public:
  // What a restyle changed for one element, in document order.
  struct Change {
    dom::NodePtr node;
    bool behaviors_changed = false;
    bool visibility_changed = false;
    Impact impact = Impact::none;  // what the new computed values need
  };

  explicit StyleEngine(dom::Document& document);
  ~StyleEngine();

  // Reads the sheets of the page (and again whenever its <style> and <link>
  // elements change); `resolver` gives linked and imported sheets.
  void load_sheets(const SheetResolver& resolver);
  // "screen" or "contrast-screen"; restyles everything at the next update.
  void set_media_type(std::string media);
  const std::string& media_type() const { return media_; }

  // What the page reports: marks only the elements whose matched rules or
  // inherited values the change can alter.
  void node_changed(dom::Node& node, const dom::Mutation& mutation);
  void subtree_inserted(dom::Node& top);
  void subtree_removing(dom::Node& top);

  // Restyles what is dirty; returns what changed since the last call.
  std::vector<Change> update();
  bool is_dirty() const;
  // Elements restyled since construction (for tests and benchmarks).
  std::size_t restyle_count() const { return restyled_; }
  // Elements a restyle looked at, recomputed or not: what finding the dirty ones cost.
  std::size_t visit_count() const { return visited_; }

 private:
  using StylePtr = std::shared_ptr<const ComputedStyle>;
  void restyle(dom::Node& node, const StylePtr& parent, bool parent_displayed, bool force,
               std::vector<Change>& changes);
  StylePtr style_for(const dom::Node& node, const StylePtr& parent);
  std::vector<std::size_t> match(const dom::Node& node) const;
  ComputedStyle compute(const dom::Node& node, const ComputedStyle* parent,
                        const std::vector<std::size_t>& matched) const;
  void rebuild_index();
  void mark(dom::Node& node, bool subtree);
  void mark_following_siblings(dom::Node& node, std::size_t count);
  void invalidate_for(dom::Node& node, bool subject, bool ancestor, std::size_t siblings);
  void state_changed(dom::Node& node, unsigned changed);

  dom::Document& document_;
  std::vector<StyleSheet> page_sheets_;
  std::unique_ptr<RuleIndex> index_;
  SheetResolver resolver_;
  bool sheets_stale_ = false;
  std::string media_ = "screen";
  std::size_t restyled_ = 0;
  std::size_t visited_ = 0;
  std::unique_ptr<StyleShare> share_;
};

using StyleRef = std::shared_ptr<const ComputedStyle>;

// The computed style of an element, brought up to date first; never null
// (an empty style for a dead element or one outside a document). The style
// stays valid however the page changes afterwards. Reading style runs no
// handler: behavior changes it finds wait for the end of the current dispatch.
StyleRef style_of(const dom::Element& element);
// One computed property as text ("visibility", "-btnid"), or nothing.
std::optional<std::string> style_value(const dom::Element& element, std::string_view name);
// Shown: the element and all its ancestors are displayed and it is visible.
bool is_visible(const dom::Element& element);

}  // namespace engine::css
