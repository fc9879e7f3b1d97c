/*
 * Keeps the computed styles of a document's elements current as the document changes. Sheets are
 * parsed and their rules indexed; mutations are compared with what those rules test and set dirty
 * flags in `StyleData`, with a trail up to the root. `update` follows that trail down, and for an
 * element that is due it matches rules, reuses a shared style or builds one, and reports what
 * changed. Insertions must be announced once the subtree is linked, removals while it still is.
 * The free functions at the end read the stored result after telling the document's observer that
 * style is needed.
 */
#include "engine/css/style_engine.h"

#include <algorithm>
#include <tuple>

#include "css/dom_node_query.h"
#include "css/rule_index.h"
#include "css/style_builder.h"
#include "css/style_data.h"
#include "css/style_share.h"
#include "dom/html_writer.h"
#include "dom/tree_walk.h"
#include "engine/css/node_query.h"
#include "engine/dom/states.h"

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
menu.context { display: none } menu.context:popup { display: block }
button, input[type=button], input[type=submit], input[type=reset], input[type=image],
button[type=image] { behavior: button }
input, widget[type=text] { behavior: edit }
input[type=checkbox], button[type=checkbox] { behavior: check }
input[type=radio], button[type=radio] { behavior: radio }
button[type=checkbox], button[type=radio] { padding-left: 18px }
input[type=hidden] { behavior: none; display: none }
input[type=progress] { behavior: progress }
textarea, plaintext { behavior: plaintext }
select { behavior: dropdown-select }
select[size], select[type=list] { behavior: select }
widget[type=vscrollbar] { behavior: vscrollbar }
a[href] { behavior: hyperlink }
htmlarea { behavior: htmlarea }
fieldset, legend, address, article, aside, nav, main, figure, center { display: block }
fieldset { margin: 0 0 8px 0; padding: 2px 10px 8px 10px; border: 1px solid #c4c8d0 }
legend { padding: 0 4px 4px 0 }
b, strong, th, h1, h2, h3, h4, h5, h6 { font-weight: bold }
h1 { font-size: 1.6em; margin: 0 0 8px 0 } h2 { font-size: 1.4em; margin: 0 0 6px 0 }
h3 { font-size: 1.2em; margin: 0 0 6px 0 } h4, h5, h6 { margin: 0 0 4px 0 }
ul, ol { padding-left: 24px; margin: 4px 0 }
input, textarea, select, plaintext, widget[type=text] { border: 1px solid #9aa0a8; background-color: white }
input[type=checkbox], input[type=radio], input[type=button], input[type=submit], input[type=reset],
input[type=image], input[type=hidden], input[type=progress] { border: none; background-color: transparent }
input:disabled, textarea:disabled, select:disabled, plaintext:disabled { background-color: #f2f2f2 }
button:disabled, input:disabled, textarea:disabled, select:disabled, plaintext:disabled, a:disabled
{ color: #a0a0a0 }
select > popup { background-color: white; border: 1px solid #9aa0a8; color: black }
select > popup > option, select > popup > [role=option] { display: block; padding: 2px 6px; cursor: default }
select > popup > option:hover, select > popup > [role=option]:hover { background-color: #dce8f7 }
select > popup > option:checked, select > popup > [role=option]:checked { background-color: #3d7fd1; color: white }
)";

const StyleSheet& built_in_sheet() {
  static const StyleSheet sheet = parse_stylesheet(kDefaultSheet);
  return sheet;
}

// "visibility: hidden" passes, since such an element still takes up room; `restyle` checks for
// "visible" separately.
bool displayed(const ComputedStyle& style) {
  return style.display() != "none" && style.visibility() != "collapse";
}

bool inherited_values_differ(const ComputedStyle& a, const ComputedStyle& b) {
  for (std::size_t i = 0; i < kPropertyCount; ++i) {
    auto p = static_cast<Property>(i);
    if (property_info(p).inherited && !(a.slot(p) == b.slot(p))) return true;
  }
  return a.custom() != b.custom() || a.behaviors() != b.behaviors();  // "inherit" may copy them
}

// Elements whose content or attributes make up the page's sheets.
bool holds_sheet(const dom::Node& node) {
  return node.is_element() && (node.tag == "style" || node.tag == "link");
}

bool inside_sheet(const dom::Node& node) {
  // Starts at the node itself, so it answers both for a sheet element and for text inside one.
  for (const dom::Node* n = &node; n; n = n->parent) {
    if (holds_sheet(*n)) return true;
  }
  return false;
}

bool subtree_holds_sheet(dom::Node& top) {
  bool found = false;
  dom::for_each_node(top, [&](dom::Node& n) { found |= holds_sheet(n); });
  return found;
}

// The marked children still below `parent`, in document order, each once.
std::vector<dom::Node*> dirty_in_order(dom::Node& parent,
                                       const std::vector<std::weak_ptr<dom::Node>>& dirty) {
  std::vector<dom::Node*> out;
  out.reserve(dirty.size());
  for (const auto& weak : dirty) {
    // A child destroyed or moved under another parent since it was marked is skipped.
    auto child = weak.lock();
    if (child && child->parent == &parent) out.push_back(child.get());
  }
  std::sort(out.begin(), out.end(), [](dom::Node* a, dom::Node* b) { return a->position() < b->position(); });
  // A child removed and put back loses its `listed` flag with its style data and can be listed
  // twice; sorting has put the copies side by side.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

StyleEngine::StyleEngine(dom::Document& document)
    : document_(document), share_(std::make_unique<StyleShare>()) {
  rebuild_index();
}

StyleEngine::~StyleEngine() = default;

void StyleEngine::rebuild_index() {
  // The built-in sheet must come first, because its rule count is passed on as the boundary
  // between built-in and page rules.
  std::vector<const StyleSheet*> sheets{&built_in_sheet()};
  for (const auto& sheet : page_sheets_) sheets.push_back(&sheet);
  index_ = std::make_unique<RuleIndex>(sheets, built_in_sheet().rules.size(), media_);
  // Shared styles are filed under rule indexes, which may mean other rules in the new index.
  share_->clear();
  if (auto* root = document_.root_node()) mark(*root, true);
}

void StyleEngine::load_sheets(const SheetResolver& resolver) {
  // Kept so that `update` can load the sheets again by itself when they go stale.
  resolver_ = resolver;
  page_sheets_.clear();
  sheets_stale_ = false;
  ImportLog log;
  if (auto* root = document_.root_node()) {
    // Document order matters: between page rules of equal specificity, `match` lets the later
    // index win.
    dom::for_each_node(*root, [&](dom::Node& node) {
      if (!holds_sheet(node)) return;
      const dom::Attribute* media_attribute = node.find_attribute("media");
      auto media = parse_media_list(media_attribute ? media_attribute->value : "");
      if (node.tag == "style") {
        page_sheets_.push_back(parse_stylesheet(dom::collect_text(node), media, resolver, &log));
        return;
      }
      const dom::Attribute* rel = node.find_attribute("rel");
      const dom::Attribute* href = node.find_attribute("href");
      if (!rel || rel->value != "stylesheet" || !href || !resolver) return;
      log.addresses.insert(href->value);  // a sheet importing itself is not read again
      if (auto text = resolver(href->value))
        page_sheets_.push_back(parse_stylesheet(*text, media, resolver, &log));
    });
  }
  rebuild_index();
}

void StyleEngine::set_media_type(std::string media) {
  if (media == media_) return;
  media_ = std::move(media);
  rebuild_index();
}

// Flags the element, then leaves a trail for `restyle`: each ancestor reached gets `child_dirty`
// and lists the child the mark came through. `subtree` is only ever added, so a later narrow mark
// does not cancel a wide one.
void StyleEngine::mark(dom::Node& node, bool subtree) {
  if (!node.is_element()) return;
  auto& data = node.data<StyleData>();
  data.self_dirty = true;
  data.subtree_dirty |= subtree;
  dom::Node* child = &node;
  for (dom::Node* up = node.parent; up; child = up, up = up->parent) {
    auto& below = child->data<StyleData>();
    auto& above = up->data<StyleData>();
    // Listing comes before the early stop: for a second marked cell in a row, the row already has
    // `child_dirty`, yet the new cell must be listed there or `restyle` would pass it by.
    if (!below.listed) {
      above.dirty_children.push_back(child->weak_from_this());
      below.listed = true;
    }
    // An ancestor with the flag has had its own ancestors flagged too, so the climb can end.
    if (above.child_dirty) break;
    above.child_dirty = true;
  }
}

void StyleEngine::mark_following_siblings(dom::Node& node, std::size_t count) {
  dom::Node* next = node.next_element();
  // Following elements are marked with their subtrees, because a sibling rule can go on to select
  // something inside them; a `count` of 2 reaches the next two elements at most.
  for (std::size_t i = 0; next && i < count; ++i, next = next->next_element()) mark(*next, true);
}

void StyleEngine::invalidate_for(dom::Node& node, bool subject, bool ancestor, std::size_t siblings) {
  // As a subject only the element itself can match differently; as an ancestor it can change the
  // match of anything below, hence the subtree mark.
  if (subject || ancestor) mark(node, ancestor);
  if (siblings) mark_following_siblings(node, siblings);
}

// Only the compounds that test a changed state and that the element could
// match decide what to restyle: the pointer entering a list does not
// restyle the list's rows because of a ".row:hover .cell" rule.
void StyleEngine::state_changed(dom::Node& node, unsigned changed) {
  const auto& reach = index_->reach();
  if (!(changed & reach.states)) return;
  bool subject = false, ancestor = false;
  std::size_t siblings = 0;
  for (const auto& test : reach.state_tests) {
    if (!(test.compound.states & changed) || !could_match(test.compound, &node, DomNodeQuery::instance()))
      continue;
    // A test with a sibling reach adds to `siblings` alone; the largest reach wins, so 1 and 3
    // mark up to three following elements.
    if (test.siblings) {
      siblings = std::max(siblings, test.siblings);
    } else {
      (test.ancestor ? ancestor : subject) = true;
    }
  }
  invalidate_for(node, subject, ancestor, siblings);
}

void StyleEngine::node_changed(dom::Node& node, const dom::Mutation& mutation) {
  const auto& reach = index_->reach();
  if (mutation.kind & dom::kAttributeChanged) {
    std::string name(mutation.name);
    auto sibling = reach.sibling_attributes.find(name);
    // "style" counts even if no rule names it, as the attribute holds the element's own
    // declarations.
    invalidate_for(node, name == "style" || reach.subject_attributes.count(name) > 0,
                   reach.ancestor_attributes.count(name) > 0,
                   sibling == reach.sibling_attributes.end() ? 0 : sibling->second);
    // A new `media`, `rel` or `href` can change the page's rules, so the next `update` reads the
    // sheets again.
    if (holds_sheet(node)) sheets_stale_ = true;
  }
  // XOR leaves the bits that flipped: 0b011 before and 0b001 now give 0b010.
  if (mutation.kind & dom::kStateChanged) state_changed(node, mutation.states_before ^ node.states);
  // Marking the element alone is enough: `restyle` goes on to the children if inherited values
  // come out different.
  if (mutation.kind & dom::kStyleChanged) mark(node, false);
  if (mutation.kind & (dom::kTextChanged | dom::kChildrenChanged)) {
    if (inside_sheet(node)) sheets_stale_ = true;
    // Children that moved may now follow other siblings.
    if (index_->has_sibling_rules()) {
      for (auto& child : node.children) mark(*child, true);
    }
  }
}

void StyleEngine::subtree_inserted(dom::Node& top) {
  mark(top, true);
  mark_following_siblings(top, index_->sibling_reach());
  if (subtree_holds_sheet(top)) sheets_stale_ = true;
}

// Elements leaving the page forget their style: the style they get where
// they land is new, not a change of visibility.
void StyleEngine::subtree_removing(dom::Node& top) {
  // Has to run while `top` is still linked, or its following siblings could not be found.
  mark_following_siblings(top, index_->sibling_reach());
  bool sheet = false;
  dom::for_each_node(top, [&](dom::Node& n) {
    sheet |= holds_sheet(n);
    n.layers[static_cast<std::size_t>(dom::Layer::style)].reset();
  });
  if (sheet) sheets_stale_ = true;
}

bool StyleEngine::is_dirty() const {
  auto* root = document_.root_node();
  if (!root) return false;
  if (sheets_stale_) return true;
  auto* data = root->find_data<StyleData>();
  // The root's flags speak for the whole tree, because `mark` leaves its trail up to it.
  return !data || !data->style || data->self_dirty || data->subtree_dirty || data->child_dirty;
}

std::vector<StyleEngine::Change> StyleEngine::update() {
  std::vector<Change> changes;
  // Loading comes first: it marks the whole tree, which `is_dirty` then sees.
  if (sheets_stale_) load_sheets(resolver_);
  if (auto* root = document_.root_node(); root && is_dirty()) {
    restyle(*root, nullptr, true, false, changes);
  }
  return changes;
}

// `parent_displayed`: the parent and its ancestors take up room (no
// "display: none", no "visibility: collapse"); a hidden parent may still hold
// a visible child. `force`: the parent's matched rules or inherited values
// changed, so this element is computed again.
void StyleEngine::restyle(dom::Node& node, const StylePtr& parent, bool parent_displayed, bool force,
                          std::vector<Change>& changes) {
  if (!node.is_element()) return;
  ++visited_;
  auto& data = node.data<StyleData>();
  // An element with only `child_dirty` is passed through: its style stays and just its listed
  // children are visited.
  bool redo = force || data.self_dirty || data.subtree_dirty || !data.style;
  bool children_forced = force || data.subtree_dirty;
  if (redo) {
    auto next = style_for(node, parent);
    ++restyled_;
    Change change{node.shared_from_this()};
    static const std::vector<std::string> kNone;
    const auto& old_behaviors = data.style ? data.style->behaviors() : kNone;
    change.behaviors_changed = old_behaviors != next->behaviors();
    change.impact = data.style ? next->impact_since(*data.style) : Impact::relayout;
    if (!data.style || inherited_values_differ(*data.style, *next)) children_forced = true;
    data.style = std::move(next);
    bool shown = parent_displayed && displayed(*data.style) && data.style->visibility() == "visible";
    // The first styling is not reported as a change of visibility, since there is no earlier state
    // to compare.
    change.visibility_changed = data.shown_known && shown != data.shown;
    data.shown = shown;
    data.shown_known = true;
    // The children's shown state follows this one's: they must hear of it too.
    if (change.visibility_changed) children_forced = true;
    if (change.behaviors_changed || change.visibility_changed || change.impact != Impact::none)
      changes.push_back(std::move(change));
  }
  bool descend = children_forced || data.child_dirty;
  // Cleared before the descent; with `listed` off, the next mark can enter this element in its
  // parent's list again.
  data.self_dirty = data.subtree_dirty = data.child_dirty = data.listed = false;
  auto dirty = std::move(data.dirty_children);
  data.dirty_children.clear();
  if (!descend) return;
  // Restyling runs no handler, so the children cannot change under the loop.
  auto style = data.style;
  bool children_displayed = parent_displayed && displayed(*style);
  if (children_forced) {
    // `force` carries on down, so a forced child redoes its whole subtree; the list of marked
    // children is not needed here.
    for (auto& child : node.children) restyle(*child, style, children_displayed, true, changes);
    return;
  }
  for (dom::Node* child : dirty_in_order(node, dirty))
    restyle(*child, style, children_displayed, false, changes);
}

// Elements with the same parent style, the same matched rules and no style
// of their own (attribute or code) share one style object.
StyleEngine::StylePtr StyleEngine::style_for(const dom::Node& node, const StylePtr& parent) {
  auto matched = match(node);
  // The root has no parent style to file under, and inline or code-set declarations are not part
  // of the share key.
  bool shareable = parent && node.runtime_style().empty() && !node.find_attribute("style");
  if (shareable) {
    if (auto shared = share_->find(parent, matched)) return shared;
  }
  auto style = std::make_shared<const ComputedStyle>(compute(node, parent.get(), matched));
  if (shareable) share_->add(parent, matched, style);
  return style;
}

std::vector<std::size_t> StyleEngine::match(const dom::Node& node) const {
  const auto& query = DomNodeQuery::instance();
  const dom::Attribute* id = node.find_attribute("id");
  const dom::Attribute* classes = node.find_attribute("class");
  // Reused between calls to save an allocation per element; `matched` is returned and so is its
  // own vector.
  thread_local std::vector<std::size_t> candidates;
  index_->candidates(id ? id->value : "", classes ? classes->value : "", node.tag, candidates);
  std::vector<std::size_t> matched;
  for (std::size_t i : candidates) {
    if (matches(index_->rule(i).selector, &node, query)) matched.push_back(i);
  }
  auto rank = [&](std::size_t i) {
    // Sorted so that the strongest rule comes last, as `StyleBuilder` lets the last declaration
    // win. `false` sorts before `true`, so built-in rules are applied before page rules whatever
    // their specificity; then specificity decides, then the index.
    return std::make_tuple(!index_->built_in(i), index_->rule(i).selector.specificity, i);
  };
  std::sort(matched.begin(), matched.end(), [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
  return matched;
}

ComputedStyle StyleEngine::compute(const dom::Node& node, const ComputedStyle* parent,
                                   const std::vector<std::size_t>& matched) const {
  std::vector<Declaration> inline_style;
  if (const dom::Attribute* attribute = node.find_attribute("style"))
    inline_style = parse_declarations(attribute->value);

  StyleBuilder builder(parent);
  // Two passes, each over the rules and then the inline style: with "color: red !important" in a
  // rule and "color: blue" inline, the first pass ends on blue and the second sets red.
  for (bool important : {false, true}) {
    for (std::size_t i : matched) {
      for (const auto& d : *index_->rule(i).declarations) {
        if (d.important == important) builder.apply(d.name, d.value);
      }
    }
    for (const auto& d : inline_style) {
      if (d.important == important) builder.apply(d.name, d.value);
    }
  }
  // Style set by code outranks every rule, `!important` ones included.
  for (const auto& [name, value] : node.runtime_style()) builder.apply(name, value);
  return builder.finish();
}

namespace {

std::shared_ptr<const ComputedStyle> current_style(const dom::Element& element) {
  // Returned when there is no node or no style yet, so callers need not test for null.
  static const auto kEmpty = std::make_shared<const ComputedStyle>();
  dom::Node* node = element.node();
  if (!node) return kEmpty;
  // The observer hears of the read first, so that it can bring styles up to date before the data
  // is looked up.
  if (auto* observer = node->document()->observer()) observer->style_needed();
  node = element.node();  // still there: reading style runs no handler
  auto* data = node ? node->find_data<StyleData>() : nullptr;
  return data && data->style ? data->style : kEmpty;
}

}  // namespace

StyleRef style_of(const dom::Element& element) { return current_style(element); }

std::optional<std::string> style_value(const dom::Element& element, std::string_view name) {
  auto style = style_of(element);
  auto value = style->get(name);
  if (!value) return std::nullopt;
  return std::string(*value);
}

bool is_visible(const dom::Element& element) {
  // Called only to notify the observer; the answer comes from the flags that `restyle` stores,
  // which already take the ancestors into account.
  style_of(element);
  dom::Node* node = element.node();
  auto* data = node ? node->find_data<StyleData>() : nullptr;
  return data && data->shown_known && data->shown && element.is_inside_document();
}

}  // namespace engine::css
