// The engine's markup dialect: shorthand, bare attributes, custom elements,
// templates with printf placeholders, entities, includes, lenient recovery.
#include <gtest/gtest.h>

#include "engine/css/selection.h"
#include "engine/dom/document.h"
#include "engine/dom/resources.h"
#include "engine/dom/states.h"
#include "engine/testing/test_page.h"
#include "golden.h"

namespace engine::dom {
namespace {

// Parses short snippets and compares what the tree writes back, so reader and writer are checked
// together. reparse() wraps its input in an html element and returns what is inside, which lets a
// case start with text or hold several top elements. Other tests read attributes, text and
// siblings directly, expand includes through a resolver over Resources, or compare a dump with a
// golden file. The last test writes broken markup out and reads it in again, and expects the
// second result to match the first.
std::string reparse(std::string_view html) {
  auto document = Document::parse("<html>" + std::string(html) + "</html>");
  return document->root().inner_html();
}

// The written form is the normal one: shorthand spelled out, values in double quotes, missing end
// tags added. It is compared exactly, and what names the case when it fails.
struct DialectCase {
  const char* what;
  const char* input;
  const char* written;
};

TEST(HtmlDialect, ParsesAndWritesBack) {
  // A hash is an id where it starts a word in the tag, but a plain value after an equals sign, as
  // in href=#. The first id in the source wins, so id=a #b gives a.
  const DialectCase cases[] = {
      {"class shorthand", "<p .info-msg .loading>x</p>", R"(<p class="info-msg loading">x</p>)"},
      {"id shorthand", "<span #retry_time>5</span>", R"(<span id="retry_time">5</span>)"},
      {"shorthand keeps its place", R"(<a href=# .rounded linkid=60>t</a>)",
       R"(<a href="#" class="rounded" linkid="60">t</a>)"},
      {"bare attribute stays bare", "<p .history-ctrl prev>x</p>", R"(<p class="history-ctrl" prev>x</p>)"},
      {"unquoted and single quoted", "<a href='#' linkid=4>r</a>", R"(<a href="#" linkid="4">r</a>)"},
      {"include-free custom elements", "<widget type=vscrollbar></widget><picture btnid=105></picture>",
       R"(<widget type="vscrollbar"></widget><picture btnid="105"></picture>)"},
      {"plaintext content is text", "<plaintext>a <b>c</b> &amp; d</plaintext>",
       "<plaintext>a &lt;b&gt;c&lt;/b&gt; &amp; d</plaintext>"},
      {"caption and popup inside select",
       "<select #f-add-ctype><caption>Mobile</caption><popup><option>a<option>b</popup></select>",
       R"(<select id="f-add-ctype"><caption>Mobile</caption><popup><option>a</option><option>b</option></popup></select>)"},
      {"menu", "<menu .context><li>Copy<li>Paste</menu>",
       R"(<menu class="context"><li>Copy</li><li>Paste</li></menu>)"},
      {"void elements", "<input type=text><br><img src=res:x.png>",
       R"(<input type="text"><br><img src="res:x.png">)"},
      {"self-closing custom element", "<popup #p/>", R"(<popup id="p"></popup>)"},
      {"explicit id beats later shorthand", R"(<p id=a #b>x</p>)", R"(<p id="a">x</p>)"},
      {"a lone < is text", "<p><<更早的消息</p>", "<p>&lt;&lt;更早的消息</p>"},
      {"stray end tag dropped", "<div>a</span>b</div>", "<div>ab</div>"},
      {"unclosed elements closed at the end", "<div><p>a", "<div><p>a</p></div>"},
      {"paragraph closed by a block", "<p>a<div>b</div>", "<p>a</p><div>b</div>"},
      {"comments dropped", "<p>a<!-- note -->b</p>", "<p>ab</p>"},
      {"style text kept raw", "<style>a > b { x: 1 }</style>", "<style>a > b { x: 1 }</style>"},
  };
  for (const auto& c : cases) EXPECT_EQ(reparse(c.input), c.written) << c.what;
}

TEST(HtmlDialect, TemplatesRoundTripByteForByte) {
  // These are already in the normal form, so any difference is a change made by the engine. The
  // placeholders stand as values, as text and as a bare attribute, and must come back unchanged in
  // each place for later formatting to find them.
  const char* templates[] = {
      R"(<div class="message" msg-dir="%d" msg-id="%d" msg-type="%d" msg-status="%d" %s><picture btnid="105"></picture><div><p class="msg-txt" title="%s &lt;%s&gt;">%s</p></div>%s</div>)",
      R"(<p class="addr" addr-id="%s">%s&lt;%s&gt;<img class="btn" btnid="200"></p>)",
      R"(<p id="connection-interrupted">与服务器连接中断. Kilvo在 <span id="retry_time">%d</span> 秒后重连. <a href="#" linkid="70">立即登陆</a></p>)",
      R"(<p role="option" result-type="%d" result-id="%d">%s</p>)",
      R"(<p class="info-msg" time-separator><span>%s</span></p>)",
  };
  for (const char* text : templates) {
    auto document = Document::parse(std::string("<html><head>") + text + "</head></html>");
    Element head = document->root().child(0);
    // Reading the template as the head's first child also shows that div and p elements stay in
    // the head.
    EXPECT_EQ(head.child(0).outer_html(), text);
  }
}

TEST(HtmlDialect, BarePlaceholderAttributeIsAnAttribute) {
  auto document = Document::parse(R"(<div .message msg-id=%d %s></div>)");
  auto attributes = document->root().attributes();
  // The class from the shorthand, msg-id and the placeholder.
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(attributes[2].name, "%s");
  // The bare flag sets an attribute without a value apart from one with an empty value, and lets
  // the writer leave out the equals sign and quotes.
  EXPECT_TRUE(attributes[2].bare);
}

TEST(HtmlDialect, DecodesEntitiesWhenRead) {
  // Unknown names such as &bogus; and a lone ampersand are kept as text, not dropped.
  auto document = Document::parse(
      R"(<a title="a &amp; b &lt;c&gt; &quot;q&quot; &#20013;&#x6587; &laquo;x&raquo; &bogus; & end" href="x?a=1&amp;b=2">&lsaquo;更后 &nbsp;</a>)");
  Element a = document->root();
  EXPECT_EQ(a.attribute("title"), "a & b <c> \"q\" 中文 «x» &bogus; & end");
  EXPECT_EQ(a.attribute("href"), "x?a=1&b=2");
  EXPECT_EQ(a.text(), "‹更后 \u00a0");
  // The writer escapes markup characters and writes other decoded characters as themselves. The
  // kept ampersands come out as &amp;, so the text differs from the source but reads back to the
  // same value.
  EXPECT_EQ(
      a.outer_html(),
      R"(<a title="a &amp; b &lt;c&gt; &quot;q&quot; 中文 «x» &amp;bogus; &amp; end" href="x?a=1&amp;b=2">‹更后 )"
      "\u00a0</a>");
}

TEST(HtmlDialect, ReadsEveryNamedReference) {
  // One name can stand for two code points: NotEqualTilde gives U+2242 and U+0338. The last name
  // starts with "not", which HTML accepts without a semicolon, but here it must stay whole as
  // text.
  auto document = Document::parse(
      "<p>&hearts;&CounterClockwiseContourIntegral;&NotEqualTilde;&Aring;&longleftrightarrow;&notanentity;</"
      "p>");
  EXPECT_EQ(document->root().text(), "\u2665\u2233\u2242\u0338\u00C5\u27F7&notanentity;");
}

TEST(HtmlDialect, ShorthandAndWrittenClassesMerge) {
  // Shorthand adds to the class list in source order, before or after a written class. A second
  // written class is dropped, so y is lost, and id=j loses to the earlier #i.
  auto document = Document::parse(R"(<div><p .a class=x #i id=j class=y></p><p class=x .a .b></p></div>)");
  EXPECT_EQ(document->root().child(0).attribute("class"), "a x");
  EXPECT_EQ(document->root().child(0).attribute("id"), "i");
  EXPECT_EQ(document->root().child(1).attribute("class"), "x a b");
}

TEST(HtmlWriter, LeavesOutAttributeNamesMarkupCannotHold) {
  auto document = Document::parse("<p>x</p>");
  Element p = document->root();
  p.set_attribute("ok-name", "1");
  // Each name holds a character that would end or split a name inside a tag. Written as it stands,
  // such a name would read back as other attributes or even as a new tag.
  for (const char* bad : {"a b", "x\"onclick", "y><script", "q=r", "s/t", "u'v"}) p.set_attribute(bad, "2");
  EXPECT_EQ(p.outer_html(), R"(<p ok-name="1">x</p>)");
  // Reading the result back proves that no part of a bad name was written.
  EXPECT_EQ(Document::parse(p.outer_html())->root().attributes().size(), 1u);
}

TEST(ElementSiblings, WalkThroughTextAndChanges) {
  auto document = Document::parse("<ul><li #a>a</li> text <li #b>b</li><li #c>c</li></ul>");
  Element a = document->root().child(0);
  // The text between the items is skipped: siblings are elements.
  EXPECT_EQ(a.next_sibling().attribute("id"), "b");
  EXPECT_EQ(a.next_sibling().next_sibling().previous_sibling().attribute("id"), "b");
  // The index is counted before the move, so 3 means after the last item. With a gone from the
  // front the others shift down, and it ends at index 2.
  document->root().insert(a, 3);
  EXPECT_EQ(a.previous_sibling().attribute("id"), "c");
  EXPECT_EQ(a.index(), 2);
  EXPECT_FALSE(a.next_sibling());
}

TEST(HtmlDialect, NumericReferencesToSurrogatesGiveTheReplacementCharacter) {
  // 55357 is 0xD83D in decimal. It stands right before a low surrogate, yet the two are not joined
  // into one character: each gives its own replacement. The last reference lies above the
  // surrogates and is decoded normally.
  auto document = Document::parse("<p title='&#xD83D;'>&#55357;&#xDFFF;&#x1F600;</p>");
  EXPECT_EQ(document->root().attribute("title"), "\uFFFD");
  EXPECT_EQ(document->root().text(), "\uFFFD\uFFFD\U0001F600");
}

TEST(HtmlDialect, KeepsTemplatesInsideHead) {
  // Under the HTML standard a paragraph would end the head and move to the body. Here the head
  // keeps it, so templates can be looked up there.
  auto document = Document::parse(
      "<html><head><style>p{}</style><p .loading>加载中</p><div "
      "#notifier></div></head><body><p>x</p></body></html>");
  Element head = document->root().child(0);
  ASSERT_EQ(head.tag(), "head");
  ASSERT_EQ(head.child_count(), 3u);
  EXPECT_EQ(head.child(1).outer_html(), R"(<p class="loading">加载中</p>)");
  EXPECT_EQ(document->root().child(1).tag(), "body");
}

TEST(HtmlDialect, ImpliesARootForSeveralTopElements) {
  auto document = Document::parse("<p>a</p><p>b</p>");
  EXPECT_EQ(document->root().tag(), "html");
  EXPECT_EQ(document->root().child_count(), 2u);
  // A single top element becomes the root itself, and white space around it does not call for an
  // added html element.
  EXPECT_EQ(Document::parse("\n<body>x</body>\n")->root().tag(), "body");
  // A tag cut off by the end of input still counts.
  EXPECT_EQ(Document::parse("<p>a</p><span x=1")->root().inner_html(), R"(<p>a</p><span x="1"></span>)");
}

TEST(HtmlDialect, ExpandsIncludesFromResources) {
  Resources resources;
  resources.add("notifier", "htm", R"(<div #notifier-set><include src="res:inner.htm"/></div>)");
  // Added in upper case but asked for in lower case by the notifier page, so nested includes
  // depend on names matching without case.
  resources.add("INNER", "htm", "<p .line>x</p>");
  resources.add("loop", "htm", R"(<include src="res:loop.htm"></include><i>l</i>)");
  // Returns a copy of the text, or nullopt for an unknown name. The parser then drops the include,
  // as with missing.htm below.
  auto resolver = [&](std::string_view url) -> std::optional<std::string> {
    const std::string* text = resources.resolve(url);
    return text ? std::optional<std::string>(*text) : std::nullopt;
  };
  auto document = Document::parse(
      R"(<body><include src="res:notifier.htm"></include><include src="res:missing.htm"/><p>end</p></body>)",
      resolver);
  EXPECT_EQ(document->root().inner_html(), R"(<div id="notifier-set"><p class="line">x</p></div><p>end</p>)");
  // An include that names itself stops at the depth limit instead of looping.
  auto looping = Document::parse(R"(<body><include src="res:loop.htm"/></body>)", resolver);
  // Each expansion leaves one i element after its nested include, so eight children mean eight
  // expansions before the innermost include is dropped.
  EXPECT_EQ(looping->root().child_count(), 8u);
}

TEST(Resources, ResolvesResNamesWithoutCase) {
  Resources resources;
  // The number becomes the resource's name and html its type, as the lookup below shows.
  resources.add_page(1000, "<html></html>");
  resources.add("CM_MESSAGE_LIST", "htm", "menu");
  ASSERT_NE(resources.find("1000", "html"), nullptr);
  ASSERT_NE(resources.resolve("res:cm_message_list.htm"), nullptr);
  EXPECT_EQ(*resources.resolve("res:cm_message_list.htm"), "menu");
  // The type is part of the key: the same name with another extension is not found, and neither is
  // a URL with another scheme.
  EXPECT_EQ(resources.resolve("res:cm_message_list.css"), nullptr);
  EXPECT_EQ(resources.resolve("file:cm_message_list.htm"), nullptr);
}

}  // namespace
}  // namespace engine::dom

namespace engine::testing {
namespace {

TEST(DomDump, ShowsTreeAttributesAndStates) {
  // The template attribute holds a tag inside quotes, which must stay a value and not open an
  // element.
  auto document = dom::Document::parse(R"(<html resource-id=1000><head><p .loading>加载中</p></head>
<body .login-ctrl><select #text-phone editable template="<option>%s</option>"><caption></caption><popup></popup></select>
<div #progress collapsed><p .content></p><button btnid=52>取消</button></div></body></html>)");
  // States cannot be written in markup, so they are set here for the dump to show. Two flags at
  // once check that both are listed.
  css::select_first(document->root(), "#text-phone").set_state(dom::kStateFocus | dom::kStateOwnsPopup);
  // The whole dump is compared with the stored text, so a change to the dump's format means
  // updating that file too.
  expect_golden("dom_dump.txt", dump_dom(document->root()));
}

}  // namespace
}  // namespace engine::testing

namespace engine::dom {
namespace {

// Broken markup: parsing never fails, and what the engine writes reads back
// to the same markup.
TEST(HtmlDialect, BrokenMarkupSettlesAfterOneRoundTrip) {
  // Covers input that ends inside a tag, a quote, a comment or raw text, references without digits
  // or out of range, repeated attributes, stray end tags and bytes that are not valid UTF-8.
  const char* corpus[] = {
      "<",
      "</",
      "<a",
      "<a b=",
      "<a b='unterminated",
      "<a b=\"x\"c=d>",
      "<!--",
      "<!-- a -- b ->",
      "<!doctype html><p>x",
      "<?xml version='1.0'?><p>x",
      "<p .>x</p><p #>y</p>",
      "<p .a.b #c#d>z</p>",
      "&#; &#x; &#xFFFFFFFF; &#0; &amp &lt",
      "<<<>>> a < b > c",
      "</p></p></div>text",
      "<style>unterminated { a: b",
      "<plaintext>a <b> c",
      "<script>if (a < b) x()</script>",
      "<p a=1 a=2 A=3>dup</p>",
      "<table><tr><td>a<td>b<tr><td>c</table>",
      "<ul><li>a<li>b</ul><p>x<p>y",
      "<div/><span/>after",
      "<a b/c>d</a>",
      "<p \"q\"=1 'r'>e</p>",
      "\xff\xfe<p>bytes \x80</p>",
  };
  for (const char* input : corpus) {
    auto document = Document::parse("<html></html>");
    Element root = document->root();
    root.set_inner_html(input);
    // The first pass may change the input a great deal. What counts is that its output is a fixed
    // point: parsed again, it must give the same text.
    std::string once = root.inner_html();
    root.set_inner_html(once);
    EXPECT_EQ(root.inner_html(), once) << input;
  }
}

}  // namespace
}  // namespace engine::dom
