// What pages show beyond boxes and text: tooltips, hints, pictures and
// animations, generated text, draw handlers.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include "engine/events/event_handler.h"
#include "engine/events/key_codes.h"
#include "engine/paint/render.h"
#include "layout_support.h"
#include "paint_support.h"

namespace engine::testing {
namespace {

// Written as 0xAARRGGBB, all fully opaque.
constexpr std::uint32_t kRed = 0xffff0000, kBlue = 0xff0000ff, kWhite = 0xffffffff;

// Every channel must lie within 30 of the level, so a strong tint fails even if its brightness
// fits; alpha is ignored.
bool greyish(std::uint32_t argb, int level) {
  int r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
  return std::abs(r - level) < 30 && std::abs(g - level) < 30 && std::abs(b - level) < 30;
}

// Pixels of a box that are about the grey level (hint text) or darker than it (ink).
int count_in(const Image& image, layout::Rect box, bool (*wanted)(std::uint32_t)) {
  int count = 0;
  // The right and bottom edges are excluded, so neighbouring boxes share no pixel.
  for (int y = box.y; y < box.bottom(); ++y)
    for (int x = box.x; x < box.right(); ++x) count += wanted(image.pixel(x, y)) ? 1 : 0;
  return count;
}
// Accepts 124 to 182 in each channel, which keeps clear of what black_ink counts.
bool hint_grey(std::uint32_t argb) { return greyish(argb, 153); }
bool black_ink(std::uint32_t argb) {
  return ((argb >> 16) & 0xff) < 100 && ((argb >> 8) & 0xff) < 100 && (argb & 0xff) < 100;
}

TEST(PageExtras, TooltipAfterTheDelayGoesOnLeaveAndPress) {
  LaidOutPage page(
      R"(<body style="font-size:12px"><p #t title="发送给 张三">hover me</p><p #u>plain</p></body>)", 240,
      120);
  auto& view = page.page.view();
  dom::Element titled = page.page.find("#t");
  page.page.mouse(events::kMouseMove, titled, 0, 20, 5);
  // Stops one millisecond short, so the single step after it pins the exact moment.
  page.page.advance(page::PageView::kTooltipDelayMs - 1);
  EXPECT_EQ(view.tooltip(), nullptr) << "not before the delay";
  page.page.advance(1);
  ASSERT_NE(view.tooltip(), nullptr);
  EXPECT_EQ(view.tooltip()->text, "发送给 张三");
  EXPECT_EQ(view.tooltip()->element, titled);
  // The tooltip's place is the pointer's, in page coordinates: the box's corner plus the 20, 5 of
  // the mouse move, with no size.
  EXPECT_EQ(view.tooltip()->at, (page::Rect{page.box("#t").x + 20, page.box("#t").y + 5, 0, 0}));
  expect_golden_png("extras_tooltip.png", paint::render_to_png(view, 240, 120));

  page.page.mouse(events::kMouseMove, page.page.find("#u"), 0);
  EXPECT_EQ(view.tooltip(), nullptr) << "leaving hides it";
  // Coming back starts the full delay again.
  page.page.mouse(events::kMouseMove, titled, 0);
  page.page.advance(page::PageView::kTooltipDelayMs);
  ASSERT_NE(view.tooltip(), nullptr) << "coming back shows it again";
  page.page.click(titled);
  EXPECT_EQ(view.tooltip(), nullptr) << "a press hides it";
  // A move within the same element is not enough after a press; the pointer has to leave first,
  // which is what the steps below do before trying the wheel.
  page.page.mouse(events::kMouseMove, titled, 0, 3, 3);
  page.page.advance(page::PageView::kTooltipDelayMs * 2);
  EXPECT_EQ(view.tooltip(), nullptr) << "and it stays hidden while the pointer stays";
  page.page.mouse(events::kMouseMove, page.page.find("#u"), 0);
  page.page.mouse(events::kMouseMove, titled, 0);
  // Comes while the delay is still running, so it has to cancel a tooltip that was not yet shown.
  page.page.wheel(titled, -1);
  page.page.advance(page::PageView::kTooltipDelayMs);
  EXPECT_EQ(view.tooltip(), nullptr) << "the wheel before the delay keeps it away";
}

TEST(PageExtras, HintsShowOnEmptyEditorsAndGoOnTheFirstCharacter) {
  LaidOutPage page(R"(<body style="font-size:12px">
<p><input #name novalue="姓名"></p>
<p><input #pass type=password novalue="密码"></p>
<p><plaintext #note novalue="备注" style="width:160px;height:40px;border:1px solid gray"></plaintext></p>
<p><input #filled value="x" novalue="never"></p>
</body>)",
                   240, 180);
  std::string png = paint::render_to_png(page.page.view(), 240, 180);
  expect_golden_png("extras_hint.png", png);
  Image before(png);
  // Inside the line a box without a border of its own draws.
  auto inside = [&](const char* id) {
    // Two pixels off every side keep a border's grey out of the count, which would otherwise pass
    // for hint text.
    layout::Rect box = page.box(id, layout::BoxArea::content);
    return layout::Rect{box.x + 2, box.y + 2, box.width - 4, box.height - 4};
  };
  for (const char* id : {"#name", "#pass", "#note"})
    EXPECT_GT(count_in(before, inside(id), hint_grey), 40) << id << " shows its hint";
  // Black text has grey edges too, but few.
  EXPECT_LT(count_in(before, inside("#filled"), hint_grey), 15) << "a box with text shows no hint";

  for (const char* id : {"#name", "#pass", "#note"}) page.page.type(page.page.find(id), "a");
  page.page.click(page.page.find("body"));
  Image after(paint::render_to_png(page.page.view(), 240, 180));
  for (const char* id : {"#name", "#pass", "#note"})
    EXPECT_LT(count_in(after, inside(id), hint_grey), 15) << id << " hint gone";
  for (const char* id : {"#name", "#pass"})
    EXPECT_GT(count_in(after, inside(id), black_ink), 0) << id << " shows what was typed";
}

TEST(PageExtras, PictureIsLaidOutAndPaintedLikeImg) {
  LaidOutPage page(R"(<body><img #i src="res:logo.png"><picture #p src="res:logo.png"></picture>
<picture #none></picture></body>)",
                   200, 60);
  layout::Rect img = page.box("#i"), picture = page.box("#p");
  EXPECT_EQ(picture.width, img.width);
  EXPECT_EQ(picture.height, img.height);
  EXPECT_EQ(img.width, 40);
  // Unlike the other two it has no src, so nothing gives it a size.
  EXPECT_EQ(page.box("#none").width, 0) << "no source, no room";
  std::string png = paint::render_to_png(page.page.view(), 200, 60);
  expect_golden_png("extras_picture.png", png);
  Image image(png);
  // 20, 12 is the middle of the 40 by 24 picture.
  EXPECT_EQ(image.pixel(img.x + 20, img.y + 12), image.pixel(picture.x + 20, picture.y + 12));
  // Without this, two pictures that both failed to paint would pass as equal.
  EXPECT_NE(image.pixel(picture.x + 20, picture.y + 12), kWhite);
}

TEST(PageExtras, AnimatedGifAdvancesOnTheVirtualClockWhilePainted) {
  // Built by hand rather than with LaidOutPage because the GIF has to be among the resources
  // before the page loads.
  TestPage page;
  pin_test_fonts();
  page.add_resources({{"blink.gif", read_fixture("images/blink.gif")}});
  page.load(R"(<body><picture #busy src="res:blink.gif"></picture></body>)");
  auto& layout = page.view().layout();
  layout.set_viewport({100, 40});
  layout::Rect busy = layout.box(page.find("#busy")).value_or(layout::Rect{});
  ASSERT_EQ(busy.width, 8);
  // Each call paints the page, and the painting is what keeps the animation going, so these calls
  // are part of the timing and not just checks.
  auto centre = [&] {
    return Image(paint::render_to_png(page.view(), 100, 40)).pixel(busy.x + 4, busy.y + 4);
  };
  EXPECT_EQ(centre(), kRed);
  page.advance(99);
  EXPECT_EQ(centre(), kRed);
  page.advance(1);
  EXPECT_EQ(centre(), kBlue) << "the second frame after the first one's 100 ms";
  page.advance(100);
  EXPECT_EQ(centre(), kRed) << "and round again";
  // Ten frame times would have brought the two frames round to red again; blue shows that a single
  // step was taken.
  page.advance(1000);
  EXPECT_EQ(centre(), kBlue) << "not painted meanwhile: it moved on by one frame only";
}

TEST(PageExtras, GeneratedTextIsMeasuredAndPainted) {
  constexpr std::string_view kPage = R"(<html><head><style>
body { font-size: 14px }
#msg_notify span { color: #c00000 }
#msg_notify span[type] { content: "未知" }
#msg_notify span[type="2"] { content: "彩信" }
#msg_notify span[type="9"] { content: "很长的生成文字" }
</style></head><body><p #msg_notify>新<span #kind type=2></span>消息<span #empty></span></p></body></html>)";
  LaidOutPage page(kPage, 240, 40);
  // Two characters of 14px make about 28. The rule for type 2 and the general one for any type
  // weigh the same, so the later one in the sheet wins.
  int width = page.box("#kind").width;
  EXPECT_GT(width, 20);
  // It has no type attribute, so none of the content rules matches.
  EXPECT_EQ(page.box("#empty").width, 0);
  EXPECT_EQ(page.page.text(page.page.find("#kind")), "") << "the DOM keeps no text";
  expect_golden_png("extras_generated_text.png", paint::render_to_png(page.page.view(), 240, 40));
  page.page.find("#kind").set_attribute("type", "9");
  page.page.pump();
  // Seven characters against two, about 98 to 28.
  EXPECT_GT(page.box("#kind").width, width * 2) << "a new rule's text is laid out again";
}

// Draws the element's text twice, a grey copy one pixel down and right
// under a black one, the way a shadowed caption does.
struct ShadowText : events::EventHandler {
  ShadowText() : EventHandler(events::kDrawGroup) {}
  // The return value decides what is painted: true means the content has been drawn here, false
  // leaves it to the painter.
  bool on_draw(const dom::Element& self, events::DrawEvent& event) override {
    // Counted before the check, so calls that decline to draw count too.
    ++draws;
    if (!replace) return false;
    auto* cr = static_cast<cairo_t*>(event.context);
    PangoLayout* text = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC 16px");
    pango_layout_set_font_description(text, font);
    // The layout keeps its own copy of the description, so it can be freed at once.
    pango_font_description_free(font);
    std::string content = self.text();
    // Pango takes the length in bytes of UTF-8, not in characters.
    pango_layout_set_text(text, content.data(), static_cast<int>(content.size()));
    // The grey copy comes first so that the black one covers it where they overlap.
    cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
    cairo_move_to(cr, event.x + 2, event.y + 2);
    pango_cairo_show_layout(cr, text);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, event.x, event.y);
    pango_cairo_show_layout(cr, text);
    g_object_unref(text);
    return true;
  }
  int draws = 0;
  bool replace = true;
};

TEST(PageExtras, ADrawHandlerReplacesTheContent) {
  LaidOutPage page(R"(<body style="font-size:16px"><p #caption style="color:red">联系人</p></body>)", 160,
                   40);
  ShadowText shadow;
  dom::Element caption = page.page.find("#caption");
  page.page.view().attach_handler(caption, &shadow, events::kDrawGroup);
  std::string png = paint::render_to_png(page.page.view(), 160, 40);
  expect_golden_png("extras_shadow_text.png", png);
  Image drawn(png);
  layout::Rect box = page.box("#caption");
  // White fails on its blue channel and the shadow's grey, about 178, on its red, so what counts
  // is the painter's red text.
  auto red = [](std::uint32_t argb) { return ((argb >> 16) & 0xff) > 200 && (argb & 0xff) < 80; };
  int red_pixels = 0;
  for (int y = box.y; y < box.bottom(); ++y)
    for (int x = box.x; x < box.right(); ++x) red_pixels += red(drawn.pixel(x, y)) ? 1 : 0;
  EXPECT_EQ(red_pixels, 0) << "the painter's own red text is left out";
  EXPECT_GT(count_in(drawn, box, black_ink), 20);
  // One render asks the handler once.
  EXPECT_EQ(shadow.draws, 1);

  // The handler stays attached; from here on it just declines to draw.
  shadow.replace = false;
  Image plain(paint::render_to_png(page.page.view(), 160, 40));
  red_pixels = 0;
  for (int y = box.y; y < box.bottom(); ++y)
    for (int x = box.x; x < box.right(); ++x) red_pixels += red(plain.pixel(x, y)) ? 1 : 0;
  EXPECT_GT(red_pixels, 20) << "a handler that did not draw leaves the default";
  // The handler is declared after the page and so is destroyed before it; it has to be detached
  // while it still exists.
  page.page.view().detach_handler(caption, &shadow);
}

TEST(PageExtras, AnHtmlAreaSelectionIsHighlightedBehindItsText) {
  LaidOutPage page(
      R"(<body style="font-size:14px"><htmlarea #bubble style="display:block;width:200px">你好 world again</htmlarea></body>)",
      220, 40);
  dom::Element bubble = page.page.find("#bubble");
  page.page.focus(bubble);
  // Each Shift+Right extends the selection by one character, from the start of the text.
  for (int i = 0; i < 5; ++i) page.page.key(bubble, events::kVkRight, events::kShiftKey);
  std::string png = paint::render_to_png(page.page.view(), 220, 40);
  expect_golden_png("extras_htmlarea_selection.png", png);
  Image image(png);
  layout::Rect box = page.box("#bubble", layout::BoxArea::content);
  // Asks for strong blue with reduced red: white has full red and black text has no blue, so
  // neither counts.
  auto highlight = [](std::uint32_t argb) { return (argb & 0xff) > 240 && ((argb >> 16) & 0xff) < 200; };
  int selected = 0, after = 0;
  for (int y = box.y; y < box.bottom(); ++y) {
    // The first two characters alone are about 28px wide, so these 20px lie within the selection,
    // while the last 60px of the 200 lie well past it.
    for (int x = box.x; x < box.x + 20; ++x) selected += highlight(image.pixel(x, y)) ? 1 : 0;
    for (int x = box.right() - 60; x < box.right(); ++x) after += highlight(image.pixel(x, y)) ? 1 : 0;
  }
  EXPECT_GT(selected, 50) << "the first characters are highlighted";
  EXPECT_EQ(after, 0) << "the rest is not";
}

TEST(PageExtras, AFadeInReachesFullOpacityOverItsTransition) {
  LaidOutPage page(R"(<html><head><style>
#bubble { width: 40px; height: 20px; background: #000; transition: opacity 200ms }
#bubble.arriving { opacity: 0 }
</style></head><body><div #bubble .arriving></div></body></html>)",
                   60, 30);
  // One channel is enough for a black box on white: 255 is fully transparent, 0 fully opaque.
  auto grey = [&] {
    std::uint32_t argb = Image(paint::render_to_png(page.page.view(), 60, 30)).pixel(20, 10);
    return static_cast<int>(argb & 0xff);
  };
  EXPECT_EQ(grey(), 255) << "hidden while it arrives";
  // Dropping the class takes the opacity from 0 to the default 1, which the transition spreads
  // over 200ms.
  page.page.find("#bubble").set_attribute("class", "");
  page.page.pump();
  EXPECT_EQ(grey(), 255) << "the fade starts from where it was";
  page.page.advance(100);
  int halfway = grey();
  // Half the time gives about 128 on an even fade; the wide band leaves room for an easing curve.
  EXPECT_GT(halfway, 90);
  EXPECT_LT(halfway, 170);
  page.page.advance(100);
  EXPECT_EQ(grey(), 0) << "full opacity once the transition is over";
  page.page.find("#bubble").set_attribute("class", "arriving");
  page.page.pump();
  EXPECT_EQ(grey(), 0) << "a transition starts from the value painted last";
  page.page.advance(200);
  EXPECT_EQ(grey(), 255) << "and back the other way";
}

TEST(PageExtras, ABusyBarMovesWhileItsAnimationIsOn) {
  LaidOutPage page(R"(<body><div #progress animation=on style="width:100px;height:10px"></div></body>)", 120,
                   20);
  // Finds the leftmost painted pixel along the middle of the 10px bar, or -1 when the row is
  // blank.
  auto bar_left = [&] {
    Image image(paint::render_to_png(page.page.view(), 120, 20));
    for (int x = 0; x < 120; ++x)
      if (image.pixel(x, 5) != kWhite) return x;
    return -1;
  };
  int first = bar_left();
  EXPECT_EQ(first, 0) << "the block enters from the left";
  // Half a second on the virtual clock; the test asks only that the block has moved right, not how
  // far.
  page.page.advance(50 * 10);
  int later = bar_left();
  EXPECT_GT(later, first) << "and slides on with the clock";
  page.page.find("#progress").set_attribute("animation", "off");
  page.page.pump();
  EXPECT_EQ(bar_left(), -1) << "off shows nothing";
}

}  // namespace
}  // namespace engine::testing
