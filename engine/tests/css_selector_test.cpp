// Selector forms against a fixture page, scoped searches, closest, and the
// matcher on a bare tree through the node-query interface.
#include <gtest/gtest.h>

#include <map>

#include "engine/css/node_query.h"
#include "engine/css/selection.h"
#include "engine/dom/document.h"
#include "engine/dom/states.h"

namespace engine::css {
namespace {

// The ids are there for the tests to name what was found. Both inputs share a name, and the two
// message rows differ in role and msg-dir, so that a selector can tell them apart by attribute or
// state alone.
constexpr std::string_view kFixture = R"(<html resource-id=1001>
<head><p .loading #tmpl-loading>加载中</p><p .info-msg time-separator #sep><span>%s</span></p></head>
<body #body>
  <div #message-ctrl .panel empty>
    <div #message-list searchable>
      <div role=list #rl>
        <div role=container #rc>
          <div role=none msg-dir=0 #r0><p .title-bar #t0><span .from-title #f0>a</span></p><p .message-txt #m0>x</p></div>
          <div role=option msg-dir=1 #r1><p .title-bar #t1></p><p .message-txt #m1>y</p></div>
        </div>
      </div>
      <widget type=vscrollbar #sb></widget>
    </div>
  </div>
  <div #notifier-set><div #notifier .notification></div></div>
  <div #error><p .content #ec></p></div>
  <div #message-input-panel><plaintext #pt></plaintext></div>
  <input type=text #q name=msg-mode><input type=radio name=msg-mode #radio>
  <button btnid=14 #b14></button>
  <select #text-phone><caption #cap></caption><popup #pp></popup></select>
</body></html>)";

class SelectorTable : public ::testing::Test {
 protected:
  // The document is parsed before any state is set, since the elements are looked up in it.
  // Checked is given to two elements, so that a state can be combined with an element name or an
  // attribute; the other states go to one element each.
  void SetUp() override {
    document_ = dom::Document::parse(kFixture);
    const std::map<std::string, unsigned> states{
        {"r1", dom::kStateChecked},    {"radio", dom::kStateChecked},        {"b14", dom::kStateDisabled},
        {"q", dom::kStateFocus},       {"message-list", dom::kStateBusy},    {"r0", dom::kStateExpanded},
        {"sep", dom::kStateCollapsed}, {"text-phone", dom::kStateOwnsPopup}, {"t0", dom::kStateHover},
        {"f0", dom::kStateActive},     {"m1", dom::kStateCurrent},           {"notifier", dom::kStateVisited},
    };
    for (const auto& [id, state] : states) by_id(id).set_state(state);
  }

  // Set-up itself leans on the #id selector, so when that breaks, the state cases fail along with
  // it.
  dom::Element by_id(const std::string& id) { return select_first(document_->root(), "#" + id); }

  // Keeps the order of the search and puts commas between ids. An element without an id adds no
  // text, and alone it would read like an empty result, so targets of new cases need an id.
  std::string ids(const std::vector<dom::Element>& found) {
    std::string out;
    for (const auto& e : found) out += (out.empty() ? "" : ",") + e.attribute("id");
    return out;
  }

  std::unique_ptr<dom::Document> document_;
};

// Each case compares the complete result, so an extra match fails as much as a lost one. The
// messages lie several levels below #message-list, so the descendant form finds both and the child
// form none. The last three selectors cannot be read or hold an unknown state, and they find
// nothing instead of raising an error.
TEST_F(SelectorTable, EveryFormFindsItsElements) {
  struct Case {
    const char* selector;
    const char* found;
  } cases[] = {
      {"widget", "sb"},
      {"#notifier", "notifier"},
      {".message-txt", "m0,m1"},
      {"[role]", "rl,rc,r0,r1"},
      {"[role=option]", "r1"},
      {"[msg-dir=0]", "r0"},
      {"[role=\"none\"]", "r0"},
      {"[role=option],[role=none]", "r0,r1"},
      {"div.panel[empty]", "message-ctrl"},
      {"#error>.content", "ec"},
      {"#error > .content", "ec"},
      {"#message-list .message-txt", "m0,m1"},
      {"#message-list > .message-txt", ""},
      {"#message-input-panel > plaintext", "pt"},
      {"#text-phone popup", "pp"},
      {"#text-phone>caption", "cap"},
      {"head>.loading", "tmpl-loading"},
      {".info-msg[time-separator]", "sep"},
      {"input[type=text]", "q"},
      {"button[btnid=14]", "b14"},
      {"[name=msg-mode]:checked", "radio"},
      {"div:checked", "r1"},
      {":disabled", "b14"},
      {":focus", "q"},
      {":busy", "message-list"},
      {":expanded", "r0"},
      {":collapsed", "sep"},
      {":owns-popup", "text-phone"},
      {":hover", "t0"},
      {":active", "f0"},
      {":current", "m1"},
      {":visited", "notifier"},
      {":owns-popup p.message-txt", ""},
      {"[role=option] p.message-txt", "m1"},
      {"body div div [role=none] span", "f0"},
      {"*.title-bar", "t0,t1"},
      {"div[", ""},
      {"p:unknown", ""},
      {"a >", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(select_all(document_->root(), c.selector)), c.found) << c.selector;
}

TEST_F(SelectorTable, RootIsTheSearchScope) {
  dom::Element container = by_id("rc");
  // In a search :root means the element searched from, so this finds direct children of the
  // container: its two rows, of which the second has msg-dir 1.
  EXPECT_EQ(ids(select_all(container, ":root>[msg-dir=1]")), "r1");
  EXPECT_EQ(ids(select_all(container, ":root > div > .message-txt")), "m0,m1");
  EXPECT_EQ(ids(select_all(container, "[role=list] [role=none]")), "r0") << "ancestors above the scope count";
  // Searched from the top of the document, the same :root is the html element.
  EXPECT_EQ(ids(select_all(document_->root(), ":root>body")), "body");
  EXPECT_FALSE(select_first(container, "#rc")) << "the scope itself is not searched";
  // The first in document order wins, and that is the paragraph in the head.
  EXPECT_EQ(select_first(document_->root(), "p").attribute("id"), "tmpl-loading");
}

TEST_F(SelectorTable, ClosestAndMatches) {
  dom::Element from = by_id("f0");
  // The way up from the span is its title paragraph and then the row with role none, the first
  // element there to have a role.
  EXPECT_EQ(closest(from, "[role]").attribute("id"), "r0");
  EXPECT_EQ(closest(from, "span").attribute("id"), "f0") << "the element itself counts";
  // The row with role option is a sibling of the span's row, not an ancestor, so it is never met
  // on the way up.
  EXPECT_FALSE(closest(from, "div[role=option]"));
  EXPECT_TRUE(matches(document_->root(), "[resource-id=1001]"));
  EXPECT_FALSE(matches(document_->root(), "[resource-id=1000]"));
  // With no search scope given, :root is the top element of the tree.
  EXPECT_TRUE(matches(document_->root(), ":root"));
}

// A tree that is not the engine's DOM: the matcher only asks questions.
struct BareNode {
  std::string name;
  std::map<std::string, std::string> attributes;
  const BareNode* parent = nullptr;
  unsigned states = 0;
  const BareNode* previous = nullptr;
};

class BareQuery : public NodeQuery {
 public:
  static const BareNode* as(Handle h) { return static_cast<const BareNode*>(h); }
  std::string_view name(Handle h) const override { return as(h)->name; }
  // The view returned points into the node's own map, so it holds as long as the node does and its
  // attributes stay as they are. An attribute that is absent gives nullopt, which differs from one
  // that is present and empty. Ids and classes are asked for here too, as the interface has no
  // question of their own for them.
  std::optional<std::string_view> attribute(Handle h, std::string_view n) const override {
    auto it = as(h)->attributes.find(std::string(n));
    if (it == as(h)->attributes.end()) return std::nullopt;
    return std::string_view(it->second);
  }
  Handle parent(Handle h) const override { return as(h)->parent; }
  Handle previous_sibling(Handle h) const override { return as(h)->previous; }
  unsigned states(Handle h) const override { return as(h)->states; }
};

TEST(NodeQueryMatching, RunsOnAnyTree) {
  // The two spaces in the class check that it is split into names at any run of blanks. The item
  // below keeps the address of this node, so the list has to outlive it.
  BareNode list{"ul", {{"class", "a  b"}}};
  BareNode item{"li", {{"id", "x"}, {"n", "7"}}, &list, dom::kStateChecked};
  BareQuery query;
  // A selector that cannot be parsed gives false like one that does not match, so a typing mistake
  // in an EXPECT_FALSE line would go unnoticed.
  auto check = [&](const char* selector, const BareNode& node) {
    auto parsed = parse_selector_list(selector);
    return parsed && matches(*parsed, &node, query);
  };
  EXPECT_TRUE(check("ul.b > li#x[n=7]:checked", item));
  EXPECT_TRUE(check(".a li", item));
  EXPECT_FALSE(check(".c li", item));
  EXPECT_FALSE(check("li:disabled", item));
  // Having no parent is what makes this node the root.
  EXPECT_TRUE(check(":root", list));
  // Specificity is packed a byte per kind: ids highest, then classes, attributes and states, then
  // element names. One of each gives 0x010101, and two attributes with a state give 3 in the
  // middle byte, so plain integer comparison ranks selectors.
  EXPECT_EQ(parse_selector_list("#a .b c")->selectors[0].specificity, 0x010101u);
  EXPECT_EQ(parse_selector_list("[x][y]:checked")->selectors[0].specificity, 0x000300u);
}

}  // namespace
}  // namespace engine::css
