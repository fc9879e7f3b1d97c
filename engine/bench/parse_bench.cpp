// Parse time of hostile markup shapes at growing sizes: each should grow in
// step with the input, not with its square.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/dom/document.h"

namespace {

// Head and tail go in once, so the input grows by the unit alone: "<p>", "&", "</p>" and 3 give
// "<p>&&&</p>".
std::string repeated(std::string_view head, std::string_view unit, std::string_view tail, long count) {
  std::string out(head);
  for (long i = 0; i < count; ++i) out += unit;
  return out += tail;
}

void parse(benchmark::State& state, const std::string& html) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::dom::Document::parse(html));
  // Counts the bytes of all runs, so that the reported bytes per second stay about level when
  // parse time is linear.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
  // The curve fitted by Complexity() needs this N, which is the number of repeated units, not of
  // bytes.
  state.SetComplexityN(state.range(0));
}

void BM_Ampersands(benchmark::State& state) { parse(state, repeated("<p>", "&", "</p>", state.range(0))); }
void BM_ManyAttributes(benchmark::State& state) {
  std::string html = "<p";
  for (long i = 0; i < state.range(0); ++i) html += " a" + std::to_string(i) + "=1";
  parse(state, html + ">x</p>");
}
void BM_ManyClasses(benchmark::State& state) {
  std::string html = "<p";
  for (long i = 0; i < state.range(0); ++i) html += " .c" + std::to_string(i);
  parse(state, html + ">x</p>");
}
void BM_DeepNesting(benchmark::State& state) { parse(state, repeated("", "<div>", "", state.range(0))); }
void BM_StrayEndTags(benchmark::State& state) {
  // The 2,000 open divs are the fixed head; only the end tags that match none of them grow in
  // number.
  parse(state, repeated(repeated("", "<div>", "", 2000), "</span>", "", state.range(0)));
}
void BM_Siblings(benchmark::State& state) {
  parse(state, repeated("<ul>", "<li a=1>x", "</ul>", state.range(0)));
}

// Steps of four from 1,024 give 4,096, 16,384 and 65,536 units.
#define SIZES RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Ampersands)->SIZES;
BENCHMARK(BM_ManyAttributes)->SIZES;
BENCHMARK(BM_ManyClasses)->SIZES;
BENCHMARK(BM_DeepNesting)->SIZES;
BENCHMARK(BM_StrayEndTags)->SIZES;
BENCHMARK(BM_Siblings)->SIZES;

}  // namespace

BENCHMARK_MAIN();
