// Settings read from a page (attribute, then the style of the same name with
// a minus), control values as text, and the "resource" behavior.
#include "base/element_settings.h"

#include <gtest/gtest.h>

#include "common/markup_text.h"
#include "tecore/util/format.h"
#include "tecore/util/utf.h"
#include "testing/gui_bench.h"

namespace TeGui {
namespace {

// Each element is one case; #both carries 12 as attribute and 7 as style, so the result tells
// which source won.
constexpr std::string_view kPage = R"(<html><head><style>
@import url(res:core.css);
.styled { -btnid: 7; }
.keyed { -key: login; }
</style></head><body>
<p #both btnid=12 .styled></p>
<p #style-only .styled></p>
<p #bad btnid=x></p>
<p #bad-styled btnid=x .styled></p>
<p #signed btnid="  -5px"></p>
<p #plus btnid="+3"></p>
<p #huge btnid="99999999999"></p>
<p #none></p>
<span #known .res key="welcome-txt">written</span>
<span #unknown .res key="no-such-key">written</span>
<span #by-style .res .keyed>written</span>
<span #empty-key .res key="">written</span>
</body></html>)";

class ElementSettings : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs on a page that did not
  // load.
  void SetUp() override { ASSERT_TRUE(bench_.page().load(kPage)); }
  testing::GuiBench bench_;
};

TEST_F(ElementSettings, IntSettingReadsTheAttributeThenTheStyle) {
  // An attribute that is present but unreadable does not fall back to the style: #bad-styled gives
  // -1, not 7. Leading spaces and trailing text are ignored, and a number too large for int stops
  // at the maximum.
  const std::pair<const char*, int> cases[] = {
      {"#both", 12},   {"#style-only", 7}, {"#bad", -1},          {"#bad-styled", -1},
      {"#signed", -5}, {"#plus", 3},       {"#huge", 2147483647}, {"#none", -1},
  };
  // The name is passed with its minus, while the attribute in the page is written without it.
  for (const auto& [selector, expected] : cases)
    EXPECT_EQ(get_int_setting(bench_.find(selector), "-btnid", -1), expected) << selector;
}

// With an unknown or empty key the element keeps the text written in the page.
TEST_F(ElementSettings, ResourceBehaviorFillsKnownKeysOnly) {
  EXPECT_EQ(bench_.text("#known"), "欢迎使用Kilvo");
  EXPECT_EQ(bench_.text("#unknown"), "written");
  EXPECT_EQ(bench_.text("#by-style"), "登录");
  EXPECT_EQ(bench_.text("#empty-key"), "written");
}

TEST(ValueText, OnlyStringsGiveText) {
  EXPECT_EQ(value_text(engine::events::Value(std::string("13800138000"))), u"13800138000");
  // A number is not converted: 5 gives an empty text, not "5".
  EXPECT_EQ(value_text(engine::events::Value(std::int64_t{5})), u"");
  EXPECT_EQ(value_text(engine::events::Value()), u"");
}

// A text filled into a page template shows as written and stays inside its
// attribute.
TEST_F(ElementSettings, EscapedTextStaysText) {
  // Holds a tag, an entity that looks already escaped, and a quote that would end the attribute.
  std::u16string hostile = u"<b x=\"1\">&amp;</b>\" onclick=\"";
  std::string text = TeCore::utf16_to_utf8(escape_markup(hostile));
  std::string filled = TeCore::format("<p #filled title=\"%s\">%s</p>", {text, text});
  bench_.find("body").append_html(filled);
  engine::dom::Element p = bench_.find("#filled");
  // No child means that <b> arrived as characters, not as an element.
  EXPECT_EQ(p.child_count(), 0u);
  EXPECT_EQ(p.text(), TeCore::utf16_to_utf8(hostile));
  EXPECT_EQ(p.attribute("title"), TeCore::utf16_to_utf8(hostile));
  EXPECT_FALSE(p.has_attribute("onclick"));
}

}  // namespace
}  // namespace TeGui
