// Long lists: painting and hit testing look only at the rows near the area
// or point (found by binary search over the list's children), yet a row
// moved out of its place, and a layer deep in the list, are still found.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/paint/render.h"
#include "layout_support.h"

namespace engine::testing {
namespace {

std::string long_list() {
  std::string html =
      "<html><head><style>html, body { margin: 0; height: 100% } #list { height: 100%; overflow: auto }"
      " .row { height: 20px } #moved { position: relative; top: -400px; background: #f00 }"
      " #pin { position: absolute; left: 150px; top: 0; width: 20px; height: 20px; background: #00f }"
      "</style></head><body><div #list>";
  for (int i = 0; i < 400; ++i) {
    std::string id = i == 300 ? "moved" : "r" + std::to_string(i);
    html += "<div .row #" + id + ">" + (i == 350 ? "<i #pin></i>" : "") + "</div>";
  }
  return html + "</div></body></html>";
}

// The red and blue of the pixel at a point of a PNG.
std::pair<int, int> red_blue(const std::string& png, int x, int y) {
  struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
  } reader{png};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (r->at + length > r->bytes.size()) return CAIRO_STATUS_READ_ERROR;
        r->bytes.copy(reinterpret_cast<char*>(data), length, r->at);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  auto pixel =
      *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface) + x * 4);
  cairo_surface_destroy(surface);
  return {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel & 0xFF)};
}

TEST(LongList, RowsAwayFromTheirPlaceAndLayersAreFound) {
  LaidOutPage laid_out(long_list(), 200, 100);
  auto list = laid_out.page.find("#list");
  // Row 300 stands at 6,000 but is drawn 400 higher, among rows 280 to 284.
  laid_out.layout.set_scroll_position(list, {0, 5600});
  EXPECT_EQ(laid_out.layout.hit_test({10, 10}).attribute("id"), "moved");
  EXPECT_EQ(laid_out.layout.hit_test({10, 30}).attribute("id"), "r281");
  auto png = paint::render_to_png(laid_out.page.view(), 200, 100);
  EXPECT_EQ(red_blue(png, 10, 10), std::make_pair(255, 0));
  EXPECT_EQ(red_blue(png, 10, 30), std::make_pair(255, 255)) << "white";
  // The pinned box of row 350 is a layer placed from the list's top.
  laid_out.layout.set_scroll_position(list, {0, 7000});
  EXPECT_EQ(laid_out.layout.hit_test({155, 5}).attribute("id"), "pin");
  EXPECT_EQ(laid_out.layout.hit_test({10, 5}).attribute("id"), "r350");
  png = paint::render_to_png(laid_out.page.view(), 200, 100);
  EXPECT_EQ(red_blue(png, 155, 5), std::make_pair(0, 255));
}

// A page keeps the shaped text of the rows it used last only: rows shaped
// again after scrolling away and back paint and answer as before.
TEST(LongList, TextShapedAgainLooksTheSame) {
  std::string html =
      "<html><head><style>html, body { margin: 0; height: 100% } #list { height: 100%; overflow: auto }"
      " .row { white-space: nowrap; text-align: center } b { color: #c00 }</style></head><body><div #list>";
  for (int i = 0; i < 600; ++i)
    html += "<div .row>row " + std::to_string(i) + " <b #b" + std::to_string(i) + ">联系人</b> text</div>";
  LaidOutPage laid_out(html + "</div></body></html>", 300, 120);
  auto list = laid_out.page.find("#list");
  auto top = paint::render_to_png(laid_out.page.view(), 300, 120);
  auto b0 = laid_out.box("#b0");
  laid_out.layout.set_scroll_position(list, {0, 1 << 20});
  auto bottom = paint::render_to_png(laid_out.page.view(), 300, 120);
  laid_out.layout.set_scroll_position(list, {0, 0});
  EXPECT_EQ(paint::render_to_png(laid_out.page.view(), 300, 120), top);
  EXPECT_NE(bottom, top);
  EXPECT_EQ(laid_out.layout.hit_test({b0.x + 2, b0.y + 2}).attribute("id"), "b0");
  list.set_style_attribute("color", "#00c");
  laid_out.layout.set_scroll_position(list, {0, 1 << 20});
  EXPECT_NE(paint::render_to_png(laid_out.page.view(), 300, 120), bottom)
      << "colours re-read when shaped again";
}

// Rows repeat their labels: a label measured before is not shaped again to
// be measured, yet it stands, aligns and paints as when it was shaped; the
// same text in another font is measured apart.
TEST(LongList, ARepeatedLabelLaysOutAsWhenItWasShaped) {
  std::string html =
      "<html><head><style>body { margin: 0; font-size: 13px } .big { font-size: 20px }</style></head><body>";
  for (int i = 0; i < 3; ++i)
    html +=
        "<div>row <button>same 标签</button> <button .big>same 标签</button> <button><b>same "
        "标签</b></button></div>";
  html += "</body></html>";
  LaidOutPage first(html, 400, 200);
  auto buttons = first.page.find_all("button");
  ASSERT_EQ(buttons.size(), 9U);
  auto box = [&](std::size_t i) { return first.layout.box(buttons[i]).value_or(layout::Rect{}); };
  int row_height = box(3).y - box(0).y;
  ASSERT_GT(row_height, 0);
  for (std::size_t i = 3; i < 9; ++i) {
    layout::Rect shaped = box(i % 3), repeated = box(i);
    EXPECT_EQ(repeated.x, shaped.x) << i;
    EXPECT_EQ(repeated.y, shaped.y + static_cast<int>(i / 3) * row_height) << i;
    EXPECT_EQ(repeated.width, shaped.width) << i;
    EXPECT_EQ(repeated.height, shaped.height) << i;
  }
  EXPECT_GT(box(1).width, box(0).width);
  EXPECT_GT(box(2).width, box(0).width) << "bold is wider";
  LaidOutPage second(html, 400, 200);
  EXPECT_EQ(dump_layout(second.layout), dump_layout(first.layout));
  EXPECT_EQ(paint::render_to_png(second.page.view(), 400, 200),
            paint::render_to_png(first.page.view(), 400, 200));
}

// The rows of a long list that fix their height and clip are laid out when
// first painted, hit or asked about. The same rows in groups of ten (too few
// to wait) are laid out at once: the lazy page answers and paints the same,
// rows never painted included, and after a change inside one.
TEST(LongList, RowsLaidOutWhenFirstNeededMatchRowsLaidOutAtOnce) {
  auto page_of = [](bool grouped) {
    std::string html =
        "<html><head><style>html, body { margin: 0; height: 100% } body { font-size: 13px }"
        " #list { height: 100%; overflow: auto } .row { height: 22px; padding: 4px;"
        " border-bottom: 1px solid #ddd; white-space: nowrap; overflow: hidden; text-overflow: ellipsis }"
        " .name { font-weight: bold; color: #c00 } button { margin-left: 6px } #r83 { text-overflow: clip }"
        "</style></head><body><div #list>";
    for (int i = 0; i < 100; ++i) {
      std::string n = std::to_string(i);
      if (grouped && i % 10 == 0) html += "<div>";
      html += "<div .row #r" + n + "><span .name #n" + n + ">联系人 " + n + "</span><span>" +
              (i % 2 ? " a longer message that runs on past the edge of the row 消息内容" : " 短信") +
              "</span><button #b" + n + ">open</button></div>";
      if (grouped && i % 10 == 9) html += "</div>";
    }
    return html + "</div></body></html>";
  };
  LaidOutPage lazy(page_of(false), 300, 120), eager(page_of(true), 300, 120);
  EXPECT_LT(lazy.layout.last_pass_boxes(), 110U) << "the rows' content waited";
  EXPECT_GT(eager.layout.last_pass_boxes(), 200U);
  auto same = [&](const std::string& what) {
    for (const char* id : {"#r70", "#n70", "#b70", "#n71", "#b90", "#r99"})
      EXPECT_EQ(lazy.box(id), eager.box(id)) << what << " " << id;
    EXPECT_EQ(paint::render_to_png(lazy.page.view(), 300, 120),
              paint::render_to_png(eager.page.view(), 300, 120))
        << what;
  };
  // Scrolled to rows never painted: hit first, then asked, then painted.
  for (auto* page : {&lazy, &eager}) page->layout.set_scroll_position(page->page.find("#list"), {0, 70 * 31});
  layout::Rect button = eager.box("#b70"), name = eager.box("#n71");
  EXPECT_EQ(lazy.layout.hit_test({button.x + 3, button.y + 3}).attribute("id"), "b70");
  EXPECT_EQ(lazy.layout.hit_test({name.x + 3, name.y + 3}).attribute("id"), "n71");
  same("scrolled");
  // Brought into view by a query, then changed while off screen.
  for (auto* page : {&lazy, &eager}) page->layout.scroll_into_view(page->page.find("#b90"), true);
  EXPECT_EQ(lazy.layout.scroll_position(lazy.page.find("#list")),
            eager.layout.scroll_position(eager.page.find("#list")));
  same("scrolled into view");
  // Text and scrolling of a row never shown: its unclipped text is still wider than it.
  EXPECT_EQ(lazy.layout.flow_texts(lazy.page.find("#r81")), eager.layout.flow_texts(eager.page.find("#r81")));
  layout::Size extent = lazy.layout.scroll_extent(lazy.page.find("#r83"));
  EXPECT_EQ(extent, eager.layout.scroll_extent(eager.page.find("#r83")));
  EXPECT_GT(extent.width, lazy.box("#r83").width);
  for (auto* page : {&lazy, &eager}) {
    page->page.find("#n99").set_text("改过的名字 changed name");
    page->layout.set_scroll_position(page->page.find("#list"), {0, 1 << 20});
  }
  same("changed at the end");
}

}  // namespace
}  // namespace engine::testing
