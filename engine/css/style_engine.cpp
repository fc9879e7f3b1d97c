#include "engine/css/style_engine.h"

#include <algorithm>
#include <array>

#include "css/dom_node_query.h"

namespace engine::css {
namespace {

// The built-in sheet: what every page starts from.
constexpr std::string_view kDefaultSheet = R"(
html, body, div, p, ul, ol, li, dl, dt, dd, form, pre, blockquote, section, header, footer,
h1, h2, h3, h4, h5, h6, hr, menu, widget, plaintext, frameset, caption { display: block }
head, style, script, title, meta, link, template, popup { display: none }
popup:popup { display: block }
table { display: table } tr { display: table-row } td, th { display: table-cell }
img, picture, input, button, select, textarea { display: inline-block }
)";

// Properties that children take from their parent unless a rule says otherwise.
constexpr std::array<std::string_view, 16> kInherited{
    "color",       "cursor",         "direction",      "font",        "font-family",     "font-size",
    "font-style",  "font-weight",    "letter-spacing", "line-height", "list-style-type", "text-align",
    "text-indent", "text-transform", "visibility",     "white-space"};

bool inherited(std::string_view name) {
  return std::find(kInherited.begin(), kInherited.end(), name) != kInherited.end();
}

bool displayed(const ComputedStyle& style) {
  return style.display() != "none" && style.visibility() != "collapse";
}

std::vector<std::string> split_names(std::string_view value) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && (value[i] == ' ' || value[i] == ',')) ++i;
    std::size_t start = i;
    while (i < value.size() && value[i] != ' ' && value[i] != ',') ++i;
    if (i > start) names.emplace_back(value.substr(start, i - start));
  }
  return names;
}

// Builds one element's style from its declarations in cascade order.
class StyleBuilder {
 public:
  explicit StyleBuilder(const ComputedStyle* parent) : parent_(parent) {
    if (!parent) return;
    for (const auto& [name, value] : parent->properties()) {
      if (inherited(name)) style_.set(name, value);
    }
  }

  void apply(const Declaration& d) { apply(d.name, d.value); }

  // "behavior: a b" replaces the names cascaded so far; "behavior: + c"
  // appends to them, so a class can add a behavior to an element that
  // already has one from another rule.
  void apply(std::string_view name, std::string_view value) {
    if (name == "behavior") {
      bool append = !value.empty() && value.front() == '+';
      auto names = split_names(append ? value.substr(1) : value);
      if (!append) behaviors_.clear();
      for (auto& n : names) {
        if (n == "none") continue;
        if (std::find(behaviors_.begin(), behaviors_.end(), n) == behaviors_.end()) behaviors_.push_back(n);
      }
      return;
    }
    if (value == "inherit") {
      auto from_parent = parent_ ? parent_->get(name) : std::nullopt;
      if (from_parent) style_.set(name, *from_parent);
      return;
    }
    style_.set(name, value);
  }

  ComputedStyle finish() {
    style_.set_behaviors(std::move(behaviors_));
    return std::move(style_);
  }

 private:
  const ComputedStyle* parent_;
  ComputedStyle style_;
  std::vector<std::string> behaviors_;
};

}  // namespace

StyleEngine::StyleEngine(dom::Document& document) : document_(document) {
  add_sheet(parse_stylesheet(kDefaultSheet));
  default_rules_ = rules_.size();
}

void StyleEngine::add_sheet(StyleSheet sheet) {
  for (auto& rule : sheet.rules) {
    rule.order = rules_.size();
    rules_.push_back(std::move(rule));
  }
  if (auto* root = document_.root_node()) root->invalidate_style();
}

void StyleEngine::load_sheets(const SheetResolver& resolver) {
  document_.root().visit([&](const dom::Element& element) {
    auto media = parse_media_list(element.attribute("media"));
    if (element.tag() == "style") {
      add_sheet(parse_stylesheet(element.text(), media, resolver));
      return;
    }
    if (element.tag() != "link" || element.attribute("rel") != "stylesheet" || !resolver) return;
    auto text = resolver(element.attribute("href"));
    if (text) add_sheet(parse_stylesheet(*text, media, resolver));
  });
}

void StyleEngine::set_media_type(std::string media) {
  if (media == media_) return;
  media_ = std::move(media);
  if (auto* root = document_.root_node()) root->invalidate_style();
}

bool StyleEngine::media_matches(const StyleRule& rule) const {
  if (rule.media.empty()) return true;
  return std::any_of(rule.media.begin(), rule.media.end(),
                     [&](const std::string& m) { return m == media_ || m == "all"; });
}

bool StyleEngine::is_dirty() const {
  auto* root = document_.root_node();
  return root && (root->style_dirty || root->child_style_dirty || !root->style);
}

std::vector<StyleEngine::Change> StyleEngine::update() {
  std::vector<Change> changes;
  if (auto* root = document_.root_node(); root && is_dirty()) restyle(*root, nullptr, true, false, changes);
  return changes;
}

// `parent_displayed`: the parent and its ancestors take up room (no
// "display: none", no "visibility: collapse"); a hidden parent may still hold
// a visible child.
void StyleEngine::restyle(dom::Node& node, const ComputedStyle* parent, bool parent_displayed, bool force,
                          std::vector<Change>& changes) {
  if (!node.is_element()) return;
  bool redo = force || node.style_dirty || !node.style;
  if (redo) {
    auto next = std::make_shared<const ComputedStyle>(compute(node, parent));
    ++restyled_;
    Change change{node.shared_from_this()};
    change.behaviors_changed =
        (node.style ? node.style->behaviors() : std::vector<std::string>{}) != next->behaviors();
    node.style = std::move(next);
    bool shown = parent_displayed && displayed(*node.style) && node.style->visibility() == "visible";
    change.visibility_changed = node.shown_known && shown != node.shown;
    node.shown = shown;
    node.shown_known = true;
    if (change.behaviors_changed || change.visibility_changed) changes.push_back(std::move(change));
  }
  bool descend = redo || node.child_style_dirty;
  node.style_dirty = false;
  node.child_style_dirty = false;
  if (!descend) return;
  // A restyled element restyles its subtree: children inherit from it and
  // descendant selectors may test its attributes and states.
  auto children = node.children;
  bool children_displayed = parent_displayed && displayed(*node.style);
  for (auto& child : children) restyle(*child, node.style.get(), children_displayed, redo, changes);
}

ComputedStyle StyleEngine::compute(const dom::Node& node, const ComputedStyle* parent) const {
  const auto& query = DomNodeQuery::instance();
  std::vector<const StyleRule*> matched;
  for (const auto& rule : rules_) {
    if (media_matches(rule) && matches(rule.selector, &node, query)) matched.push_back(&rule);
  }
  auto rank = [&](const StyleRule* r) {
    return std::make_tuple(r->order >= default_rules_, r->selector.specificity, r->order);
  };
  std::sort(matched.begin(), matched.end(),
            [&](const StyleRule* a, const StyleRule* b) { return rank(a) < rank(b); });

  std::vector<Declaration> inline_style;
  if (const dom::Attribute* attribute = node.find_attribute("style"))
    inline_style = parse_declarations(attribute->value);

  StyleBuilder builder(parent);
  for (bool important : {false, true}) {
    for (const StyleRule* rule : matched) {
      for (const auto& d : *rule->declarations) {
        if (d.important == important) builder.apply(d);
      }
    }
    for (const auto& d : inline_style) {
      if (d.important == important) builder.apply(d);
    }
    if (important) break;
    for (const auto& [name, value] : node.runtime_style) builder.apply(name, value);
  }
  return builder.finish();
}

const ComputedStyle& style_of(const dom::Element& element) {
  static const ComputedStyle kEmpty;
  dom::Node* node = element.node();
  if (!node || !node->document) return kEmpty;
  if (auto* observer = node->document->observer()) observer->style_needed();
  return node->style ? *node->style : kEmpty;
}

std::optional<std::string> style_value(const dom::Element& element, std::string_view name) {
  auto value = style_of(element).get(name);
  if (!value) return std::nullopt;
  return std::string(*value);
}

bool is_visible(const dom::Element& element) {
  style_of(element);
  dom::Node* node = element.node();
  return node && node->shown_known && node->shown && element.is_inside_document();
}

}  // namespace engine::css
