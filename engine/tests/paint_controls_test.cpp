// What the built-in controls and the built-in sheet draw: editors from
// their text model (wrapped, caret, selection, scrolled), bars, and a form
// with its default looks; inline blocks on the baseline; no hyphens.
#include <gtest/gtest.h>

#include "engine/controls/controls.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/paint/render.h"
#include "layout/inline_flow.h"
#include "layout/layout_data.h"
#include "layout_support.h"
#include "paint_support.h"

namespace engine::testing {
namespace {

std::uint32_t pixel_at(const Image& image, int x, int y) {
  cairo_surface_flush(image.surface);
  const unsigned char* data = cairo_image_surface_get_data(image.surface);
  std::uint32_t value = 0;
  std::memcpy(&value, data + y * cairo_image_surface_get_stride(image.surface) + x * 4, 4);
  return value & 0xffffff;
}

bool is_blue(std::uint32_t rgb) { return (rgb & 0xff) > 0xc0 && ((rgb >> 16) & 0xff) < 0x80; }

void select_range(page::PageView& view, const dom::Element& editor, int anchor, int caret) {
  controls::TextRange range{anchor, caret};
  events::MethodCall call{controls::kMethodSetSelection, {}, &range, {}};
  view.call_method(editor, call);
}

std::int64_t caret_of(page::PageView& view, const dom::Element& editor) {
  events::MethodCall call{controls::kMethodGetCaret, {}, nullptr, {}};
  view.call_method(editor, call);
  return std::get<std::int64_t>(call.value);
}

TEST(PaintControls, ComposerWrapsCjkWithCaretAndSelection) {
  LaidOutPage page(read_fixture("paint/composer.html"), 320, 400);
  page::PageView& view = page.page.view();
  dom::Element composer = page.page.find("#composer");
  page.page.focus(composer);
  select_range(view, composer, 8, 14);
  expect_golden_png("paint_composer.png", paint::render_to_png(view, 320, 400));
  // Lines are wrapped at the box: the text has no line break, yet Down goes
  // to a second line and Up comes back to the first.
  auto below = page.layout.editor_line_move(composer, 3, true);
  ASSERT_TRUE(below.has_value());
  EXPECT_GT(*below, 3u);
  EXPECT_EQ(page.layout.editor_line_move(composer, *below, false), 3u);
  EXPECT_FALSE(page.layout.editor_line_move(composer, 3, false)) << "the first line";
  page.page.press_key(events::kVkDown);
  EXPECT_GT(caret_of(view, composer), 14) << "Down moved the caret a line down";
  page.page.press_key(events::kVkUp);
  EXPECT_EQ(caret_of(view, composer), 14);
  page.page.press_key(events::kVkRight, events::kCtrlKey);
  EXPECT_EQ(caret_of(view, composer), 16) << "over one ideograph and the comma after it";
}

// The painter draws no frame of its own: a field styled without a border
// shows the page behind its edges.
TEST(PaintControls, BorderNoneLeavesNoFrame) {
  LaidOutPage page(read_fixture("paint/composer.html"), 320, 400);
  Image image(paint::render_to_png(page.page.view(), 320, 400));
  layout::Rect bare = page.box("#bare"), framed = page.box("#short");
  EXPECT_EQ(pixel_at(image, bare.x, bare.y + bare.height / 2), 0xf6f7f9u);
  EXPECT_EQ(pixel_at(image, bare.right() - 1, bare.y + 2), 0xf6f7f9u);
  EXPECT_NE(pixel_at(image, framed.x, framed.y + framed.height / 2), 0xf6f7f9u) << "the built-in frame";
}

// A single-line edit keeps its caret in sight: at the end of a long value
// the text has moved left, so the image differs from the one at the start.
TEST(PaintControls, SingleLineEditScrollsToItsCaret) {
  LaidOutPage page(read_fixture("paint/composer.html"), 320, 400);
  page::PageView& view = page.page.view();
  dom::Element edit = page.page.find("#short");
  page.page.focus(edit);
  select_range(view, edit, 0, 0);
  Image start(paint::render_to_png(view, 320, 400));
  select_range(view, edit, 36, 36);
  Image end(paint::render_to_png(view, 320, 400));
  layout::Rect box = page.box("#short");
  int differing = 0;
  for (int x = box.x + 2; x < box.right() - 2; ++x) {
    for (int y = box.y + 2; y < box.bottom() - 2; ++y)
      differing += pixel_at(start, x, y) != pixel_at(end, x, y);
  }
  EXPECT_GT(differing, box.width * 2) << "more than the caret moved";
}

TEST(PaintControls, ProgressBarsAndScrollBars) {
  LaidOutPage page(read_fixture("paint/bars.html"), 420, 180);
  page::PageView& view = page.page.view();
  controls::ScrollBarValues range{50, 0, 100, 25, 1};
  events::MethodCall set{controls::kMethodScrollBarSet, {}, &range, {}};
  view.call_method(page.page.find("#bar"), set);
  view.set_scroll_position(page.page.find("#list"), {0, 40});
  std::string png = paint::render_to_png(view, 420, 180);
  expect_golden_png("paint_bars.png", png);
  Image image(png);
  layout::Rect thirty = page.box("#thirty");
  int mid = thirty.y + thirty.height / 2;
  EXPECT_TRUE(is_blue(pixel_at(image, thirty.x + thirty.width / 5, mid))) << "filled to 30%";
  EXPECT_FALSE(is_blue(pixel_at(image, thirty.x + thirty.width / 2, mid))) << "track beyond";
  layout::Rect full = page.box("#full");
  EXPECT_TRUE(is_blue(pixel_at(image, full.right() - 3, full.y + full.height / 2)));
  layout::Rect green = page.box("#green");
  EXPECT_EQ(pixel_at(image, green.x + green.width * 2 / 3, green.y + green.height / 2), 0x2a9d4bu);
  EXPECT_EQ(pixel_at(image, green.right() - 3, green.y + green.height / 2), 0xe4f3e8u);
  // The thumb: a quarter of the track long, two thirds of the way down.
  layout::Rect bar = page.box("#bar");
  std::uint32_t track = pixel_at(image, bar.x + bar.width / 2, bar.y + 5);
  EXPECT_NE(pixel_at(image, bar.x + bar.width / 2, bar.y + bar.height * 6 / 10), track);
  EXPECT_EQ(pixel_at(image, bar.x + bar.width / 2, bar.bottom() - 3), track);
}

// A checked radio or check box styled white on a dark fill still shows its
// dot and tick: the mark sits on the box's own white, never white on white.
TEST(PaintControls, CheckedMarkShowsUnderLightText) {
  LaidOutPage page(R"(<html><body style="margin:0">
    <button type=radio checked #radio style="padding:4px 8px 4px 22px; background-color:#3a7bd5; color:white">All</button>
    <button type=checkbox checked #check style="padding:4px 8px 4px 22px; background-color:#3a7bd5; color:white">Box</button>
    </body></html>)",
                   240, 60);
  Image image(paint::render_to_png(page.page.view(), 240, 60));
  for (const char* id : {"#radio", "#check"}) {
    layout::Rect content = page.box(id, layout::BoxArea::content);
    int mid_y = content.y + content.height / 2;
    bool dark = false;  // some pixel inside the mark, away from its ring
    for (int x = content.x - 18 + 3; x <= content.x - 18 + 10; ++x) {
      std::uint32_t rgb = pixel_at(image, x, mid_y);
      dark = dark || ((rgb >> 16) & 0xff) < 0x90;
    }
    EXPECT_TRUE(dark) << id << ": the checked mark is drawn";
  }
}

TEST(PaintControls, FormWithFieldsetBoldHeadingsAndAlignedLabels) {
  LaidOutPage page(read_fixture("paint/fieldset_form.html"), 360, 400);
  expect_golden_png("paint_fieldset_form.png", paint::render_to_png(page.page.view(), 360, 400));
  EXPECT_EQ(page.page.style(page.page.find("h2"), "font-weight"), "bold");
  EXPECT_EQ(page.page.style(page.page.find("strong"), "font-weight"), "bold");
  EXPECT_EQ(page.page.style(page.page.find("fieldset"), "display"), "block");
  layout::Rect fieldset = page.box("fieldset"), name = page.box("#name");
  EXPECT_LT(fieldset.y, name.y);
  EXPECT_GT(fieldset.bottom(), page.box("#keep").bottom()) << "its frame goes round the fields";
  // The label's text and the field's text stand on one baseline: their
  // boxes are centred on one another to within the fonts' rounding.
  layout::Rect label = page.box("#name-label");
  EXPECT_LE(std::abs((label.y + label.height / 2) - (name.y + name.height / 2)), 2)
      << "label " << label.y << "+" << label.height << ", field " << name.y << "+" << name.height;
}

TEST(PaintControls, VerticalAlignOfInlineBlocks) {
  LaidOutPage page(R"(<html><head><style>
body { margin: 0; font-size: 13px } p { margin: 0 }
img { width: 30px; height: 40px }
</style></head><body>
<p #top>text <img #t style="vertical-align: top"> more</p>
<p #bottom>text <img #b style="vertical-align: bottom"> more</p>
<p #middle>text <img #m style="vertical-align: middle"> more</p>
<p #base>text <img #s> more</p>
</body></html>)",
                   300, 300);
  EXPECT_EQ(page.box("#t").y, page.box("#top").y);
  EXPECT_EQ(page.box("#b").bottom(), page.box("#bottom").bottom());
  layout::Rect s = page.box("#s"), base = page.box("#base");
  EXPECT_LT(s.bottom(), base.bottom()) << "on the baseline, the descent below it";
  // Centred on the text, the image reaches below the baseline and the line
  // needs no room for the descent under it.
  layout::Rect m = page.box("#m"), middle = page.box("#middle");
  EXPECT_EQ(m.bottom(), middle.bottom());
  EXPECT_LT(middle.height, base.height);
}

// A word broken inside (a long address in a narrow box) gets no hyphen: the
// first line draws exactly its own characters.
TEST(PaintControls, NoHyphenWhereAWordBreaks) {
  LaidOutPage page(R"(<p #narrow style="width: 70px; margin: 0">www.example.com/abcdefghijklmnop</p>)", 200,
                   200);
  dom::Node* node = page.page.find("#narrow").node();
  ASSERT_TRUE(node);
  const auto& flows = node->data<layout::LayoutData>().flows;
  ASSERT_FALSE(flows.empty());
  PangoLayout* pango = flows.front()->pango();
  ASSERT_GT(pango_layout_get_line_count(pango), 1);
  PangoLayoutLine* line = pango_layout_get_line_readonly(pango, 0);
  int glyphs = 0;
  for (GSList* run = line->runs; run; run = run->next)
    glyphs += static_cast<PangoGlyphItem*>(run->data)->glyphs->num_glyphs;
  const char* text = pango_layout_get_text(pango);
  EXPECT_EQ(glyphs, g_utf8_strlen(text + line->start_index, line->length)) << "no hyphen glyph added";
}

// A press on a link or button leaves no ring around it; reaching it with
// the keyboard draws one.
TEST(PaintControls, AFocusRingShowsForTheKeyboardNotAfterAPress) {
  LaidOutPage page(R"(<html><body style="margin:0; padding:12px; background-color:#ffffff; flow:horizontal">
      <a href="#" #link>Settings</a> <button #ok>OK</button></body></html>)",
                   200, 60);
  const layout::Rect box = page.box("#link");
  const auto ring_pixels = [&] {
    Image image(paint::render_to_png(page.page.view(), 200, 60));
    int marked = 0;
    for (int x = box.x; x < box.right(); ++x) marked += pixel_at(image, x, box.y - 2) != 0xffffffu;
    return marked;
  };
  dom::Element link = page.page.find("#link");
  page.page.click(link);
  ASSERT_TRUE(link.has_state(dom::kStateFocus));
  EXPECT_EQ(ring_pixels(), 0) << "no ring after a press";
  page.page.press_key(events::kVkTab);
  ASSERT_TRUE(page.page.find("#ok").has_state(dom::kStateFocus));
  page.page.press_key(events::kVkTab, events::kShiftKey);
  ASSERT_TRUE(link.has_state(dom::kStateFocus));
  EXPECT_GT(ring_pixels(), box.width / 4) << "a dotted ring over the link";
}

// A page's outline on :focus is a ring just outside the box: it moves
// nothing, goes with the focus, and stands in for the dotted ring.
TEST(PaintControls, AnOutlineRingsTheFocusedControlWithoutMovingIt) {
  LaidOutPage page(R"(<html><head><style>
      body { margin: 0; padding: 12px; background-color: #ffffff; flow: horizontal }
      input { width: 60px; height: 18px; margin-right: 10px; border: 1px solid #c0c0c0 }
      input:focus { outline: 2px solid #ff0000 } button:focus-visible { outline: 2px solid #0000ff }
      </style></head><body><input #name><button #ok>OK</button></body></html>)",
                   200, 60);
  const layout::Rect field = page.box("#name"), button = page.box("#ok");
  const auto painted = [&] { return Image(paint::render_to_png(page.page.view(), 200, 60)); };
  {
    Image image = painted();
    EXPECT_EQ(pixel_at(image, field.x - 1, field.y + 5), 0xffffffu) << "no ring without the focus";
  }
  page.page.click(page.page.find("#name"));
  {
    Image image = painted();
    for (auto [x, y] : {std::pair{field.x - 1, field.y + 5},
                        {field.right(), field.y + 5},
                        {field.x + 5, field.y - 2},
                        {field.x + 5, field.bottom() + 1}})
      EXPECT_EQ(pixel_at(image, x, y), 0xff0000u) << x << "," << y;
    EXPECT_EQ(page.box("#name"), field) << "the outline takes no room";
  }
  page.page.press_key(events::kVkTab);
  ASSERT_TRUE(page.page.find("#ok").has_state(dom::kStateFocus));
  Image image = painted();
  EXPECT_EQ(pixel_at(image, field.x - 1, field.y + 5), 0xffffffu) << "the ring goes with the focus";
  EXPECT_EQ(pixel_at(image, button.x - 1, button.y + 5), 0x0000ffu) << "the page's ring, not the dotted one";
  EXPECT_EQ(pixel_at(image, button.x + 5, button.y - 2), 0x0000ffu);
}

}  // namespace
}  // namespace engine::testing
