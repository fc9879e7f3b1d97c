// Parse and style a generated page of 1,000 elements and 100 rules, and
// restyle it after one class change. The restyle counter shows how many
// elements the change recomputed: one, not the page.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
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

}  // namespace

BENCHMARK_MAIN();
