// Element handles and tree operations.
#include <gtest/gtest.h>

#include "engine/css/selection.h"
#include "engine/dom/document.h"
#include "engine/dom/states.h"
#include "engine/testing/test_page.h"

namespace engine::dom {
namespace {

// Changes a small list and compares the written markup or the handles afterwards. Each test gets
// its own document, mostly from sample(), and finds elements with by_id(), while the handles it
// already holds are kept across moves, removals and the end of the document. Two handles are equal
// when they name the same element, an empty handle stands for no element, and a dead one reads as
// empty and ignores changes.
std::unique_ptr<Document> sample() {
  return Document::parse(
      R"(<body><ul #list><li #a>A</li><li #b>B</li><li #c>C</li></ul><p #text>x</p></body>)");
}

// Searches the tree on each call, so it reflects earlier changes, unlike a handle that was kept.
Element by_id(Document& document, std::string_view id) {
  return css::select_first(document.root(), "#" + std::string(id));
}

TEST(ElementTree, NavigatesRootParentChildrenAndIndex) {
  auto document = sample();
  Element b = by_id(*document, "b");
  EXPECT_EQ(b.index(), 1);
  EXPECT_EQ(b.parent().attribute("id"), "list");
  EXPECT_EQ(b.root(), document->root());
  EXPECT_EQ(b.next_sibling().attribute("id"), "c");
  EXPECT_EQ(b.previous_sibling().attribute("id"), "a");
  EXPECT_FALSE(by_id(*document, "c").next_sibling());
  EXPECT_EQ(b.parent().child_count(), 3u);
  // The root has no parent to be counted in, so its index is -1.
  EXPECT_EQ(document->root().index(), -1);
}

TEST(ElementTree, AttributesKeepSourceOrder) {
  auto document = Document::parse(R"(<p b=1 a=2 c>x</p>)");
  Element p = document->root();
  // Setting an existing attribute keeps its place, while a new one goes to the end. Removing b
  // leaves the order of the rest alone.
  p.set_attribute("a", "3");
  p.set_attribute("d", "");
  p.remove_attribute("b");
  EXPECT_EQ(p.outer_html(), R"(<p a="3" c d="">x</p>)");
  // An attribute without a value reads as an empty string, while a missing one gives nullopt.
  // attribute() returns an empty string for a missing one too.
  EXPECT_EQ(p.get_attribute("c"), std::optional<std::string>(""));
  EXPECT_FALSE(p.get_attribute("b"));
  p.set_state(kStateChecked | kStateFocus);
  EXPECT_EQ(p.outer_html(), R"(<p a="3" c d="">x</p>)") << "states are never written";
  EXPECT_TRUE(p.has_state(kStateChecked));
}

TEST(ElementTree, DeadHandlesDoNothing) {
  auto document = sample();
  Element b = by_id(*document, "b");
  b.set_inner_html("<i>B</i>");
  Element inner = b.child(0);  // a child of the deleted element dies with it
  b.remove();
  EXPECT_FALSE(b.is_valid());
  EXPECT_EQ(document->root().inner_html(),
            R"(<ul id="list"><li id="a">A</li><li id="c">C</li></ul><p id="text">x</p>)");
  b.set_attribute("x", "1");
  b.set_inner_html("<i>no</i>");
  // Appending to a dead element must not pull the live one out of its list. The child count
  // checked below would drop to 1 if it did.
  b.append(by_id(*document, "a"));
  b.remove();
  EXPECT_EQ(b.attribute("x"), "");
  EXPECT_EQ(b.outer_html(), "");
  EXPECT_EQ(b.parent(), Element());
  EXPECT_EQ(b.index(), -1);
  EXPECT_FALSE(inner.is_valid());
  EXPECT_EQ(by_id(*document, "list").child_count(), 2u);
  // Handles outlive their document.
  Element a = by_id(*document, "a");
  document.reset();
  EXPECT_FALSE(a.is_valid());
  EXPECT_EQ(a.text(), "");
}

TEST(ElementTree, InsertsHtmlAtStartAndEnd) {
  auto document = sample();
  Element list = by_id(*document, "list");
  list.prepend_html("<li #z>Z</li>");
  list.append_html("<li #y>Y</li>");
  EXPECT_EQ(list.inner_html(),
            R"(<li id="z">Z</li><li id="a">A</li><li id="b">B</li><li id="c">C</li><li id="y">Y</li>)");
  list.set_inner_html("<li>only</li>");
  EXPECT_EQ(list.child_count(), 1u);
  // Takes plain text, not markup, so the < is stored as a character and escaped when written.
  by_id(*document, "text").set_text("a < b");
  EXPECT_EQ(by_id(*document, "text").outer_html(), R"(<p id="text">a &lt; b</p>)");
}

TEST(ElementTree, MovesClonesAndDetaches) {
  auto document = sample();
  Element list = by_id(*document, "list");
  Element a = by_id(*document, "a");
  // The index names the child the moved element goes before, counted before the move.
  list.insert(a, 2);
  EXPECT_EQ(list.inner_html(), R"(<li id="b">B</li><li id="a">A</li><li id="c">C</li>)");
  // 3 equals the number of children, so there is no child to go before and the element moves to
  // the end.
  list.insert(a, 3);
  EXPECT_EQ(list.inner_html(), R"(<li id="b">B</li><li id="c">C</li><li id="a">A</li>)");
  // The copy starts outside the tree and has its own attributes, so renaming it leaves the
  // original's id alone.
  Element copy = a.clone();
  copy.set_attribute("id", "a2");
  EXPECT_FALSE(copy.parent());
  list.insert(copy, 0);
  EXPECT_EQ(list.child(0).attribute("id"), "a2");
  EXPECT_EQ(a.attribute("id"), "a");
  Element b = by_id(*document, "b");
  // Unlike remove(), detach() keeps the element alive, so its handle can be appended again.
  b.detach();
  EXPECT_TRUE(b.is_valid());
  EXPECT_FALSE(b.is_inside_document());
  EXPECT_EQ(list.child_count(), 3u);
  document->root().append(b);
  // The body held the list and the paragraph, so the item lands at index 2, and the old handle
  // still names it.
  EXPECT_EQ(document->root().child(2), b);
  // An element cannot go inside itself.
  b.append(document->root());
  EXPECT_EQ(document->root().parent(), Element());
}

TEST(ElementTree, VisitsInDocumentOrder) {
  auto document = sample();
  std::string order;
  // Calls back for an element before its children, starting with the root itself. Text is not
  // visited.
  document->root().visit([&](const Element& e) { order += e.tag() + e.attribute("id") + " "; });
  EXPECT_EQ(order, "body ullist lia lib lic ptext ");
}

}  // namespace
}  // namespace engine::dom
