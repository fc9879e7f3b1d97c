// Parse and style a generated page of 1,000 elements and 100 rules, and
// restyle it after one class change; move the mouse between two rows of a
// 1,000-row list styled by 300 rules; match a selector of 8 compounds against
// a 50-deep tree. The restyle counters show how many elements a change
// recomputed: what it reaches, not the page.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/document.h"
#include "engine/dom/resources.h"
#include "engine/loop/headless_loop.h"
#include "engine/page/page_view.h"

namespace {

constexpr int kSections = 100;
constexpr int kItemsPerSection = 9;  // 100 sections + 900 items = 1,000 elements below the body
constexpr int kRules = 100;

std::string generated_page() {
  std::string html = "<html><head><style>\n";
  for (int i = 0; i < kRules; ++i) {
    switch (i % 4) {
      case 0:
        html += ".c" + std::to_string(i) + " { color: #" + std::to_string(100 + i) +
                "; -id: " + std::to_string(i) + " }\n";
        break;
      case 1:
        html += "#s" + std::to_string(i) + " .c" + std::to_string(i) + " { visibility: hidden }\n";
        break;
      case 2:
        html += "div > p[data-k=" + std::to_string(i % kItemsPerSection) +
                "] { margin: " + std::to_string(i) + "px }\n";
        break;
      default:
        html +=
            "p.c" + std::to_string(i) + ":checked { behavior: none; -value: " + std::to_string(i) + " }\n";
        break;
    }
  }
  html += "</style></head><body>\n";
  for (int s = 0; s < kSections; ++s) {
    html += "<div #s" + std::to_string(s) + " .section>";
    for (int j = 0; j < kItemsPerSection; ++j) {
      html += "<p .c" + std::to_string((s * kItemsPerSection + j) % kRules) + " data-k=" + std::to_string(j) +
              ">item</p>";
    }
    html += "</div>\n";
  }
  return html + "</body></html>";
}

struct Host {
  engine::loop::VirtualClock clock;
  engine::loop::HeadlessLoop loop{clock};
  engine::dom::Resources resources;
  engine::events::BehaviorRegistry registry;
  engine::page::PageView view{loop, resources, registry};
};

void BM_ParseAndStyle(benchmark::State& state) {
  const std::string html = generated_page();
  Host host;
  for (auto _ : state) {
    host.view.load_html(html);
    benchmark::DoNotOptimize(host.view.root());
  }
  state.counters["elements"] = static_cast<double>(host.view.style_engine()->restyle_count());
}
BENCHMARK(BM_ParseAndStyle)->Unit(benchmark::kMillisecond);

void BM_RestyleAfterOneClassChange(benchmark::State& state) {
  Host host;
  host.view.load_html(generated_page());
  auto target = engine::css::select_first(host.view.root(), "#s50 > p");
  std::size_t before = host.view.style_engine()->restyle_count();
  bool flip = false;
  for (auto _ : state) {
    target.set_attribute("class", (flip = !flip) ? "c1" : "c2");
    host.view.update();
  }
  double restyled = static_cast<double>(host.view.style_engine()->restyle_count() - before);
  state.counters["restyled_per_change"] = restyled / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RestyleAfterOneClassChange)->Unit(benchmark::kMicrosecond);

// A list of 1,000 rows, each with a cell, under 300 rules of the kinds the
// pages use: hover and state rules on rows, descendant and child rules,
// classes, ids and attributes that never meet a row.
std::string list_page() {
  std::string html = "<html><head><style>\n";
  for (int i = 0; i < 300; ++i) {
    std::string n = std::to_string(i);
    switch (i % 6) {
      case 0:
        html += ".row.k" + n + ":hover { background: #eee }\n";
        break;
      case 1:
        html += "#list > .row.k" + n + " { padding: " + std::to_string(i % 7) + "px }\n";
        break;
      case 2:
        html += ".panel" + n + " .cell { color: #333 }\n";
        break;
      case 3:
        html += "div[role=option].k" + n + ":checked { background: #ccf }\n";
        break;
      case 4:
        html += "#other" + n + " { margin: 1px }\n";
        break;
      default:
        html += ".row:hover .tag" + n + " { color: red }\n";
        break;
    }
  }
  html += ".row:hover { background: #ddd }\n</style></head><body><div #list>";
  for (int r = 0; r < 1000; ++r) {
    html += "<div .row .k" + std::to_string(r % 300) + " role=option #r" + std::to_string(r) +
            "><span .cell>row</span></div>";
  }
  return html + "</div></body></html>";
}

void BM_HoverMoveBetweenRows(benchmark::State& state) {
  Host host;
  host.view.load_html(list_page());
  auto row_a = engine::css::select_first(host.view.root(), "#r500");
  auto row_b = engine::css::select_first(host.view.root(), "#r501");
  host.view.mouse(engine::events::kMouseMove, row_a, 0);
  std::size_t before = host.view.style_engine()->restyle_count();
  bool flip = false;
  for (auto _ : state) host.view.mouse(engine::events::kMouseMove, (flip = !flip) ? row_b : row_a, 0);
  double restyled = static_cast<double>(host.view.style_engine()->restyle_count() - before);
  state.counters["restyled_per_move"] = restyled / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HoverMoveBetweenRows)->Unit(benchmark::kMicrosecond);

// Descendant combinators only, and mixed with child combinators (where
// answers are kept per compound and node).
void BM_DeepDescendantSelector(benchmark::State& state) {
  const char* selector =
      state.range(0) == 0 ? "span div div div div div div div" : "span > div div > div div div > div div";
  std::string html;
  for (int i = 0; i < 50; ++i) html += "<div>";
  html += "<i #deep></i>";
  for (int i = 0; i < 50; ++i) html += "</div>";
  auto document = engine::dom::Document::parse(html);
  auto deep = engine::css::select_first(document->root(), "#deep");
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::css::closest(deep, selector));
  }
}
BENCHMARK(BM_DeepDescendantSelector)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
