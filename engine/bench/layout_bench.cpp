// Layout and painting: a page of 300 elements laid out and painted for the
// first time, and again at a new width; one class change laid out again (the counter "boxes" shows how
// many boxes the pass recomputed); a list of 1,000 rows scrolled by one row
// and painted again.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>

#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "engine/testing/test_page.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// 100 rows of a name, a text and a button: 300 elements below the list.
std::string page_of_300() {
  std::string html =
      "<html><head><style>html, body { margin: 0; height: 100% } body { display: block; font-size: 13px }"
      " #list { height: *; overflow: auto } .row { height: 22px; padding: 4px; border-bottom: 1px solid #ddd;"
      " white-space: nowrap; overflow: hidden; text-overflow: ellipsis } .name { font-weight: bold }"
      " .big { height: 40px } button { margin-left: 6px }</style></head><body><div #list>";
  for (int i = 0; i < 100; ++i) {
    html += "<div .row><span .name>联系人 " + std::to_string(i) +
            "</span><span> message text that runs on past the edge of the row "
            "消息内容</span><button>open</button></div>";
  }
  return html + "</div></body></html>";
}

std::string list_of_1000() {
  std::string html =
      "<html><head><style>html, body { margin: 0; height: 100% } body { display: block; font-size: 13px }"
      " #list { height: 100%; overflow: auto } .row { height: 20px }</style></head><body><div #list>";
  for (int i = 0; i < 1000; ++i)
    html += "<div .row>row " + std::to_string(i) + " 第" + std::to_string(i) + "行</div>";
  return html + "</div></body></html>";
}

struct Canvas {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

struct Page {
  engine::testing::TestPage page;
  engine::layout::PageLayout& layout = page.view().layout();
  explicit Page(const std::string& html) {
    engine::testing::pin_test_fonts();
    page.load(html);
    layout.set_viewport({kWidth, kHeight});
    layout.update();
  }
};

void BM_LayOutAndPaint300Elements(benchmark::State& state) {
  Page page(page_of_300());
  Canvas canvas;
  int width = kWidth;
  std::size_t boxes = 0;
  for (auto _ : state) {
    width = width == kWidth ? kWidth - 1 : kWidth;  // a new width lays out every box again
    page.layout.set_viewport({width, kHeight});
    page.layout.update();
    boxes = page.layout.last_pass_boxes();
    if (state.range(0)) engine::paint::paint_page(page.layout, canvas.cr, {0, 0, kWidth, kHeight});
  }
  state.counters["boxes"] = static_cast<double>(boxes);
}
// Argument 0: layout alone; 1: layout and paint.
BENCHMARK(BM_LayOutAndPaint300Elements)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first layout of a freshly loaded page shapes all its text.
void BM_FirstLayOutAndPaint300Elements(benchmark::State& state) {
  Canvas canvas;
  std::string html = page_of_300();
  std::size_t boxes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<engine::testing::TestPage>();
    engine::testing::pin_test_fonts();
    page->load(html);
    auto& layout = page->view().layout();
    layout.set_viewport({kWidth, kHeight});
    state.ResumeTiming();
    layout.update();
    boxes = layout.last_pass_boxes();
    engine::paint::paint_page(layout, canvas.cr, {0, 0, kWidth, kHeight});
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
  state.counters["boxes"] = static_cast<double>(boxes);
}
BENCHMARK(BM_FirstLayOutAndPaint300Elements)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterClassChange(benchmark::State& state) {
  Page page(page_of_300());
  auto row = page.page.find_all(".row")[50];
  bool big = false;
  for (auto _ : state) {
    big = !big;
    row.set_attribute("class", big ? "row big" : "row");
    page.layout.update();
  }
  state.counters["boxes"] = static_cast<double>(page.layout.last_pass_boxes());
}
BENCHMARK(BM_RelayoutAfterClassChange)->Unit(benchmark::kMicrosecond);

void BM_ScrollListOf1000ByOneRow(benchmark::State& state) {
  Page page(list_of_1000());
  Canvas canvas;
  auto list = page.page.find("#list");
  int top = 0;
  for (auto _ : state) {
    top = top == 0 ? 20 : 0;
    page.layout.set_scroll_position(list, {0, top});
    engine::paint::paint_page(page.layout, canvas.cr, {0, 0, kWidth, kHeight});
  }
  state.counters["boxes"] = static_cast<double>(page.layout.last_pass_boxes());
}
BENCHMARK(BM_ScrollListOf1000ByOneRow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
