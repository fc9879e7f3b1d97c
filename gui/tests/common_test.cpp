// The shared markup helpers: escaping, the link-maker and the template
// filler, as tables and on a real page where the parser is the judge.
#include <gtest/gtest.h>

#include <string>

#include "common/link_text.h"
#include "common/markup_text.h"
#include "common/page_template.h"
#include "tecore/util/utf.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui {
namespace {

using TeCore::utf16_to_utf8;

TEST(EscapeMarkup, EveryMarkupCharacterBecomesAReference) {
  struct row {
    std::u16string_view in, out;
  };
  const row rows[] = {
      {u"", u""},
      {u"plain 文本", u"plain 文本"},
      {u"a&b<c>d", u"a&amp;b&lt;c&gt;d"},
      {u"say \"hi\"", u"say &quot;hi&quot;"},
      {u"x' style='behavior:settings-ctrl", u"x&#39; style=&#39;behavior:settings-ctrl"},
  };
  for (const row& r : rows) EXPECT_EQ(escape_markup(r.in), r.out) << utf16_to_utf8(r.in);
}

// A sender's name in a single-quoted attribute stays that attribute's value:
// it neither closes it nor binds a behavior of ours.
TEST(EscapeMarkup, AHostileSenderStaysInsideASingleQuotedAttribute) {
  testing::GuiBench bench;
  ASSERT_TRUE(bench.load_page(PAGE_SIGN_IN));
  const std::u16string hostile = u"x' style='behavior:settings-ctrl";
  const std::string escaped = utf16_to_utf8(escape_markup(hostile));
  bench.find("body").append_html("<p #sender title='" + escaped + "'>" + escaped + "</p>");
  bench.pump();
  engine::dom::Element p = bench.find("#sender");
  EXPECT_EQ(p.attribute("title"), utf16_to_utf8(hostile));
  EXPECT_EQ(p.text(), utf16_to_utf8(hostile));
  EXPECT_FALSE(p.has_attribute("style"));
}

TEST(LinkedMarkup, OnlyWebAddressesBecomeLinks) {
  struct row {
    std::u16string_view in;
    std::u16string_view out;
  };
  const row rows[] = {
      {u"see http://example.com/a?x=1&y=2 now",
       u"see \n\n<a external href=\"http://example.com/a?x=1&amp;y=2\">http://example.com/a?x=1&amp;y=2</a> "
       u"now"},
      {u"https://kilvo.example/p",
       u"\n\n<a external href=\"https://kilvo.example/p\">https://kilvo.example/p</a>"},
      {u"go:https://a.b/c,d", u"go:\n\n<a external href=\"https://a.b/c,d\">https://a.b/c,d</a>"},
      {u"file:///etc/passwd", u"file:///etc/passwd"},
      {u"telnet://host:23", u"telnet://host:23"},
      {u"ftp://files.example/x", u"ftp://files.example/x"},
      {u"http:\\\\host\\share", u"http:\\\\host\\share"},
      {u"HTTP://EXAMPLE.COM", u"HTTP://EXAMPLE.COM"},
      {u"www.example.com", u"www.example.com"},
      {u"http:", u"http:"},
      {u"au0000bu0000", u"ab"},
      {u"u000", u"u000"},
      {u"<b>&\"'</b>", u"&lt;b&gt;&amp;&quot;&#39;&lt;/b&gt;"},
      // The quote is a reference by now: it stays inside the href.
      {u"http://x.cn/\"onmouseover=\"y",
       u"\n\n<a external "
       u"href=\"http://x.cn/&quot;onmouseover=&quot;y\">http://x.cn/&quot;onmouseover=&quot;y</a>"},
  };
  for (const row& r : rows) EXPECT_EQ(linked_markup(r.in), r.out) << utf16_to_utf8(r.in);
}

// What the page makes of it: one link whose href keeps the "&", the rest
// as text.
TEST(LinkedMarkup, ThePageShowsOneLinkWithTheQueryIntact) {
  testing::GuiBench bench;
  ASSERT_TRUE(bench.load_page(PAGE_SIGN_IN));
  const std::u16string body = u"<i>hi</i> http://example.com/q?a=1&b=2 bye";
  bench.find("body").append_html("<p #body>" + utf16_to_utf8(linked_markup(body)) + "</p>");
  bench.pump();
  engine::dom::Element link = bench.find("#body > a");
  EXPECT_EQ(link.attribute("href"), "http://example.com/q?a=1&b=2");
  EXPECT_TRUE(link.has_attribute("external"));
  EXPECT_EQ(link.text(), "http://example.com/q?a=1&b=2");
  EXPECT_FALSE(bench.exists("#body i"));
  EXPECT_EQ(bench.find("#body").child_count(), 1u);
}

TEST(FillTemplate, TextIsEscapedMarkupAndNumbersGoInAsGiven) {
  EXPECT_EQ(fill_template(u"<p title=\"%s\" n=%d>%s</p>", u"a\"b", 7, template_arg::markup(u"<b>x</b>")),
            u"<p title=\"a&quot;b\" n=7><b>x</b></p>");
  EXPECT_EQ(fill_template(std::string_view("<span>%s</span>%%"), u"<&>"), "<span>&lt;&amp;&gt;</span>%");
  // Fewer arguments than conversions: the rest stays as written.
  EXPECT_EQ(fill_template(u"%s-%s", u"1"), u"1-%s");
}

TEST(FillTemplate, AFilledRowHoldsTheTextInItsAttributeAndBody) {
  testing::GuiBench bench;
  ASSERT_TRUE(bench.load_page(PAGE_SIGN_IN));
  const std::u16string name = u"Ann' onclick='x\" <b>";
  bench.find("body").append_html(
      fill_template(std::string_view("<p #row title='%s' data-n=\"%s\">%s</p>"), name, name, name));
  bench.pump();
  engine::dom::Element row = bench.find("#row");
  EXPECT_EQ(row.attribute("title"), utf16_to_utf8(name));
  EXPECT_EQ(row.attribute("data-n"), utf16_to_utf8(name));
  EXPECT_EQ(row.text(), utf16_to_utf8(name));
  EXPECT_EQ(row.child_count(), 0u);
  EXPECT_FALSE(row.has_attribute("onclick"));
}

}  // namespace
}  // namespace TeGui
