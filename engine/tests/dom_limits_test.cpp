// Hostile sizes: markup nested far deeper than any page, and long flat
// input. Nothing may overflow the stack; depth beyond the parser's limit
// turns into siblings at the limit.
#include <gtest/gtest.h>

#include <string>

#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/document.h"
#include "engine/testing/test_page.h"

namespace engine::dom {
namespace {

// Builds markup nested up to 100,000 levels and checks that the resulting tree stays shallow,
// whether it comes from a whole page, a fragment or an include. nested() writes the input, and an
// empty close string leaves the tags open so the parser has to end them itself. depth_of()
// measures the tree that results. Writing, cloning, selecting and styling then run on that tree,
// so they depend on the parser's cap.
std::string nested(int depth, std::string_view open = "<div>", std::string_view close = "</div>") {
  std::string html;
  html.reserve(static_cast<std::size_t>(depth) * (open.size() + close.size()) + 8);
  for (int i = 0; i < depth; ++i) html += open;
  html += "x";
  for (int i = 0; i < depth; ++i) html += close;
  return html;
}

// Follows first children in a loop, so measuring cannot overflow the stack either. Text does not
// count: an element that holds nothing but text has depth 0.
int depth_of(Element element) {
  int depth = 0;
  for (; element.child_count() > 0; element = element.child(0)) ++depth;
  return depth;
}

TEST(DeepMarkup, HundredThousandLevelsParseWriteAndDie) {
  constexpr int kDepth = 100000;
  for (std::string_view open : {"<div>", "<p .a #b x=1>", "<span>"}) {
    auto document = Document::parse(nested(kDepth, open, ""));
    Element root = document->root();
    EXPECT_LT(depth_of(root), 1024) << open;
    std::string html = root.outer_html();
    EXPECT_EQ(root.text(), "x");
    Element copy = root.clone();
    EXPECT_EQ(copy.outer_html(), html);
    // The selector can match in the div run alone, so the result is expected to be empty for the
    // other two tags.
    EXPECT_EQ(css::select_all(root, "div div").empty(), open != "<div>");
    auto reparsed = Document::parse(html);
    EXPECT_EQ(reparsed->root().outer_html(), html) << "written markup reads back the same";
  }
}

TEST(DeepMarkup, StyledPageAndFragmentsStayBounded) {
  testing::TestPage page;
  ASSERT_TRUE(page.load("<html><head><style>div div { -id: deep }</style></head><body #b>" + nested(100000) +
                        "</body></html>"));
  Element body = page.find("#b");
  EXPECT_EQ(css::style_value(body.child(0).child(0), "-id"), "deep");
  body.set_inner_html(nested(100000, "<div>", ""));
  page.pump();
  EXPECT_LT(depth_of(body), 2048);
  body.append_html(nested(50000, "<span>", "</span>"));
  page.pump();
  // However deep, the unclosed divs form one child of the body, and the appended spans form the
  // second.
  EXPECT_EQ(body.child_count(), 2u);
}

TEST(DeepMarkup, IncludesShareTheDepthLimit) {
  Resources resources;
  // The include sits inside 600 open divs and names its own page. Two rounds would already reach
  // 1,200 levels, so the bound below holds just if the depth carries over into included markup.
  resources.add("deep", "htm", nested(600, "<div>", "") + "<include src=\"res:deep.htm\"/>");
  // Copies the text out, and turns a null result into nullopt, which tells the parser there is no
  // such resource.
  auto resolver = [&](std::string_view url) -> std::optional<std::string> {
    const std::string* text = resources.resolve(url);
    return text ? std::optional<std::string>(*text) : std::nullopt;
  };
  auto document = Document::parse("<body><include src=\"res:deep.htm\"/></body>", resolver);
  EXPECT_LT(depth_of(document->root()), 1024);
}

}  // namespace
}  // namespace engine::dom
