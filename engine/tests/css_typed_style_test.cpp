// Computed style as typed values: units resolved against the element's own
// font, shorthands expanded, colours read, inherited values computed once,
// and the cascade's order (code over !important).
#include <gtest/gtest.h>

#include "engine/css/style_engine.h"
#include "engine/testing/test_page.h"

namespace engine::css {
namespace {

// Loads one dense page and reads the results as typed values: length(), color() and keyword()
// return parsed values, while get() and page.style() return text. Font sizes chain down the tree,
// body 16px, #box 24px, #inner 12px, and the expected em lengths follow from the font of the
// element that holds them. The later tests load the page again to check the cascade and a sheet
// added and removed at run time, and the last calls parse_color directly.
constexpr std::string_view kPage = R"(<html><head><style>
body { font-size: 16px; color: #336699 }
#box { font-size: 150%; margin: 1em 2px; padding: 10% 2em 3px 4pt; border: 2px solid red;
       background: url(res:bg.png) no-repeat #fff; width: 50%; height: 2*; line-height: 1.5 }
#box span { font: italic bold 0.5em/20px serif }
.strong { color: green !important }
.heir { behavior: inherit } #box { behavior: panel }
</style></head>
<body><div #box><span #inner .heir>x</span></div><p #code .strong>c</p></body></html>)";

TEST(TypedStyle, LengthsColoursAndShorthands) {
  testing::TestPage page;
  ASSERT_TRUE(page.load(kPage));
  auto box = style_of(page.find("#box"));
  // 150% is taken of the parent's size: 16 * 1.5 = 24.
  EXPECT_FLOAT_EQ(box->font_size_px(), 24);
  EXPECT_EQ(box->length(Property::margin_top), (Length{24}));
  EXPECT_EQ(box->length(Property::margin_right), (Length{2}));
  EXPECT_EQ(box->length(Property::margin_bottom), (Length{24}));
  EXPECT_EQ(box->length(Property::padding_top), (Length{10, Length::Unit::percent})) << "kept for layout";
  // 2em counts from the box's own 24px font, not from the body's 16px, which would give 32.
  EXPECT_EQ(box->length(Property::padding_right), (Length{48}));
  // A point is 1/72 inch and a pixel 1/96, so 4pt is about 5.33px. The fraction is why this
  // compares as a float.
  EXPECT_FLOAT_EQ(box->length(Property::padding_left).value, 4 * 96.0F / 72);
  EXPECT_EQ(box->length(Property::border_left_width), (Length{2}));
  EXPECT_EQ(box->keyword(Property::border_top_style), "solid");
  EXPECT_EQ(box->color(Property::border_bottom_color), (Color{255, 0, 0, 255}));
  EXPECT_EQ(box->color(Property::background_color), (Color{255, 255, 255, 255}));
  EXPECT_EQ(box->keyword(Property::background_repeat), "no-repeat");
  EXPECT_EQ(box->length(Property::width), (Length{50, Length::Unit::percent}));
  // A number with a star is a flexible length, so 2* keeps its weight of 2 instead of becoming
  // pixels.
  EXPECT_EQ(box->length(Property::height), (Length{2, Length::Unit::flex}));
  // A line height without a unit multiplies the font size: 1.5 * 24 = 36.
  EXPECT_EQ(box->length(Property::line_height), (Length{36}));
  EXPECT_EQ(box->color(Property::color), (Color{0x33, 0x66, 0x99, 255})) << "inherited";
  EXPECT_EQ(box->length(Property::border_top_width).value, 2);

  auto inner = style_of(page.find("#inner"));
  // An em in a font size counts from the parent's font: 0.5 * 24 = 12.
  EXPECT_FLOAT_EQ(inner->font_size_px(), 12);
  EXPECT_EQ(inner->keyword(Property::font_weight), "bold");
  EXPECT_EQ(inner->keyword(Property::font_style), "italic");
  // The 20px after the slash in the font shorthand replaces the 36px that would be inherited from
  // the box.
  EXPECT_EQ(inner->length(Property::line_height), (Length{20}));
  EXPECT_EQ(inner->get("font-family"), "serif");
  EXPECT_EQ(inner->length(Property::margin_top), (Length{0})) << "not inherited";
  EXPECT_EQ(inner->behaviors(), std::vector<std::string>{"panel"}) << "behavior: inherit takes the parent's";
  EXPECT_EQ(inner->length(Property::border_top_width), (Length{0})) << "no border style, no width";
}

TEST(TypedStyle, CodeOutranksImportant) {
  testing::TestPage page;
  ASSERT_TRUE(page.load(kPage));
  dom::Element code = page.find("#code");
  EXPECT_EQ(page.style(code, "color"), "green");
  code.set_style_attribute("color", "blue");
  EXPECT_EQ(page.style(code, "color"), "blue");
}

TEST(TypedStyle, StyleSheetsAddedLaterAreRead) {
  testing::TestPage page;
  ASSERT_TRUE(page.load(kPage));
  page.find("head").append_html("<style>#code { -late: yes }</style>");
  EXPECT_EQ(page.style(page.find("#code"), "-late"), "yes");
  // The added sheet is the head's second child, after the page's own. Removing it has to take its
  // rules out of the cascade.
  page.find("head").child(1).remove();
  EXPECT_EQ(page.style(page.find("#code"), "-late"), "");
}

TEST(TypedStyle, ColoursParse) {
  // Each short digit is doubled: f becomes ff (255), 8 becomes 88 (136).
  EXPECT_EQ(parse_color("#f80"), (Color{255, 136, 0, 255}));
  EXPECT_EQ(parse_color("#ff880080"), (Color{255, 136, 0, 128}));
  EXPECT_EQ(parse_color("rgb(1, 2, 3)"), (Color{1, 2, 3, 255}));
  // Alpha is scaled to 255 and rounded: 0.5 * 255 = 127.5 gives 128.
  EXPECT_EQ(parse_color("rgba(255, 0, 0, 0.5)"), (Color{255, 0, 0, 128}));
  EXPECT_EQ(parse_color("transparent"), (Color{0, 0, 0, 0}));
  // Colour names match without regard to case.
  EXPECT_EQ(parse_color("Navy"), (Color{0, 0, 128, 255}));
  EXPECT_FALSE(parse_color("#12"));
  EXPECT_FALSE(parse_color("rgb(1, 2)"));
  EXPECT_FALSE(parse_color("nocolour"));
}

}  // namespace
}  // namespace engine::css
