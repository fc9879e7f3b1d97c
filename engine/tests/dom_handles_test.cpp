// Handles that outlive their document or their page, and markup built to
// exhaust the parsers. Run in the sanitizer build: any use after free or
// stack overflow fails here.
#include <gtest/gtest.h>

#include <string>

#include "engine/css/selection.h"
#include "engine/css/stylesheet.h"
#include "engine/dom/document.h"
#include "engine/testing/test_page.h"

namespace engine::dom {
namespace {

// Uses element handles after their document is gone, then feeds the parsers input of up to a
// megabyte or more. The first test runs one sequence over a table: get a handle that is outside
// the tree, load another page so its document is replaced, then call the handle's methods and
// expect no effect. The markup tests build their input in loops and check a small result, so deep
// recursion or repeated copying would show as a crash or a very long run.
constexpr std::string_view kPage = R"(<html><body><div #box><p #a>a</p></div></body></html>)";

// Each way a handle can lose its document, then every kind of use of it.
TEST(OrphanHandles, StaySafeWhateverHappenedToTheirDocument) {
  // prepare runs while the first page is loaded and must return a valid element that has no place
  // in the tree.
  struct Case {
    const char* name;
    Element (*prepare)(testing::TestPage& page);
  };
  const Case cases[] = {
      {"detached",
       [](testing::TestPage& page) {
         Element a = page.find("#a");
         a.detach();
         return a;
       }},
      {"cloned", [](testing::TestPage& page) { return page.find("#box").clone(); }},
      {"created", [](testing::TestPage& page) { return page.view().document()->create_element("span"); }},
  };
  for (const auto& c : cases) {
    testing::TestPage page;
    ASSERT_TRUE(page.load(kPage));
    Element orphan = c.prepare(page);
    ASSERT_TRUE(orphan.is_valid()) << c.name;
    // Loading replaces the page's document. The handle does not keep the old one alive, so it
    // turns invalid here.
    page.load("<html><body>next</body></html>");
    EXPECT_FALSE(orphan.is_valid()) << c.name;
    orphan.set_attribute("x", "1");
    orphan.set_inner_html("<b>y</b>");
    orphan.set_text("z");
    orphan.remove();
    // Appending a dead handle to a live tree must add nothing: the root keeps its one child, the
    // body.
    page.root().append(orphan);
    EXPECT_EQ(orphan.outer_html(), "") << c.name;
    EXPECT_EQ(page.root().child_count(), 1u) << c.name;
  }
  auto document = Document::parse(std::string(kPage));
  Element created = document->create_element("i");
  // This element never joined the tree, yet it still ends with the document that created it.
  document.reset();
  created.remove();
  created.set_attribute("a", "b");
  EXPECT_FALSE(created);
}

TEST(HostileMarkup, MillionCommentsDoNotNestCalls) {
  // A comment takes seven bytes, so a megabyte holds about 150,000 in a row.
  std::string html;
  while (html.size() < (1u << 20)) html += "<!---->";
  auto document = Document::parse(html + "<p #end>x</p>");
  // With the comments dropped, the paragraph is the sole top element and may itself be the root,
  // so either place counts.
  EXPECT_TRUE(css::select_first(document->root(), "#end") || document->root().attribute("id") == "end");
}

TEST(HostileMarkup, NestedMediaBlocksAreCappedAndReadOnce) {
  // About 70,000 blocks are opened and none is closed.
  std::string sheet;
  while (sheet.size() < (1u << 20)) sheet += "@media screen {";
  auto parsed = css::parse_stylesheet(sheet + "p { color: red }");
  EXPECT_TRUE(parsed.rules.empty()) << "a rule beyond the nesting cap is skipped";
  auto shallow =
      css::parse_stylesheet("@media screen { @media screen { p { color: red } } } a { color: blue }");
  ASSERT_EQ(shallow.rules.size(), 2u);
  // Two nested blocks with the same condition leave one entry, not two.
  EXPECT_EQ(shallow.rules[0].media, std::vector<std::string>{"screen"});
  EXPECT_TRUE(shallow.rules[1].media.empty()) << "the blocks closed before the next rule";
}

TEST(HostileMarkup, ManyUnresolvedIncludesSpliceInOnePass) {
  std::string html = "<body><div #list>";
  for (int i = 0; i < 20000; ++i) html += R"(<include src="res:none.htm"/><p>)" + std::to_string(i) + "</p>";
  auto document =
      Document::parse(html + "</div></body>", [](std::string_view url) -> std::optional<std::string> {
        if (url == "res:none.htm") return std::nullopt;
        return std::string("<i></i>");
      });
  Element list = css::select_first(document->root(), "#list");
  ASSERT_TRUE(list);
  // Includes that resolve to nothing leave no element behind, so just the paragraphs count.
  EXPECT_EQ(list.child_count(), 20000u);
  EXPECT_EQ(list.child(19999).text(), "19999");
}

}  // namespace
}  // namespace engine::dom
