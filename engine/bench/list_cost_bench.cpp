// What a long list costs: the heap a page of rows takes once laid out and
// painted, and one hover move or wheel step over it (hit test, restyle,
// layout and a repaint of the whole window). Each runs at 1,000, 4,000 and
// 16,000 rows, so that growth with the list's length shows.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "engine/css/style_engine.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "engine/testing/test_page.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRowHeight = 24;

// Rows of three elements, the way the program's lists are written: a row,
// a name and a text, with hover rules on the row and below it.
std::string list_page(int rows) {
  std::string html =
      "<html><head><style>html, body { margin: 0; height: 100% } body { font-size: 13px }"
      " #list { height: 100%; overflow: auto } .row { height: 20px; padding: 2px; white-space: nowrap }"
      " .row:hover { background: #ddd } .row:hover .name { color: #06c } .name { font-weight: bold }"
      " .text { color: #666 }</style></head><body><div #list>";
  for (int i = 0; i < rows; ++i) {
    std::string n = std::to_string(i);
    html +=
        "<div .row><span .name>联系人 " + n + "</span> <span .text>message " + n + " 消息内容</span></div>";
  }
  return html + "</div></body></html>";
}

std::size_t heap_in_use() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

struct Canvas {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
};

struct ListPage {
  engine::testing::TestPage page;
  engine::layout::PageLayout& layout = page.view().layout();
  explicit ListPage(const std::string& html) {
    page.load(html);
    layout.set_viewport({kWidth, kHeight});
    layout.update();
  }
  void paint(Canvas& canvas) { engine::paint::paint_page(layout, canvas.cr, {0, 0, kWidth, kHeight}); }
};

// Warms the font and text caches the process keeps, so that the first
// measured page does not pay for them.
void warm_up(Canvas& canvas) {
  engine::testing::pin_test_fonts();
  ListPage warm(list_page(10));
  warm.paint(canvas);
}

void BM_HeapOfListPage(benchmark::State& state) {
  Canvas canvas;
  warm_up(canvas);
  std::string html = list_page(static_cast<int>(state.range(0)));
  double growth = 0;
  for (auto _ : state) {
    malloc_trim(0);
    std::size_t before = heap_in_use();
    auto page = std::make_unique<ListPage>(html);
    page->paint(canvas);
    growth = static_cast<double>(heap_in_use() - before);
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
  state.counters["heap_mb"] = growth / (1024.0 * 1024.0);
  state.counters["bytes_per_row"] = growth / static_cast<double>(state.range(0));
}
BENCHMARK(BM_HeapOfListPage)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The pointer moves from one row to the next and back, aimed by hit testing.
void BM_HoverMoveInList(benchmark::State& state) {
  Canvas canvas;
  warm_up(canvas);
  ListPage list(list_page(static_cast<int>(state.range(0))));
  list.paint(canvas);
  auto* style = list.page.view().style_engine();
  engine::layout::Point at[2] = {{100, 5 * kRowHeight + 5}, {100, 6 * kRowHeight + 5}};
  list.page.view().mouse(engine::events::kMouseMove, list.layout.hit_test(at[0]), 0);
  std::size_t restyled = style->restyle_count();
  bool flip = false;
  for (auto _ : state) {
    auto target = list.layout.hit_test(at[(flip = !flip) ? 1 : 0]);
    list.page.view().mouse(engine::events::kMouseMove, target, 0);
    list.layout.update();
    list.paint(canvas);
  }
  state.counters["restyled_per_move"] =
      static_cast<double>(style->restyle_count() - restyled) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HoverMoveInList)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

// One wheel step down and back up in the middle of the list.
void BM_WheelStepInList(benchmark::State& state) {
  Canvas canvas;
  warm_up(canvas);
  int rows = static_cast<int>(state.range(0));
  ListPage list(list_page(rows));
  auto scroller = list.page.find("#list");
  list.layout.set_scroll_position(scroller, {0, rows / 2 * kRowHeight});
  list.paint(canvas);
  engine::layout::Point at{100, 200};
  bool flip = false;
  for (auto _ : state) {
    auto target = list.layout.hit_test(at);
    list.page.view().wheel(target, (flip = !flip) ? -1 : 1);
    list.layout.update();
    list.paint(canvas);
  }
}
BENCHMARK(BM_WheelStepInList)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
