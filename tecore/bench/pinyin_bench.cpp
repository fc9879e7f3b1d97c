// Pinyin search over a whole contact list, as a search box does on every
// keystroke on the GUI thread. Run: build/tecore/bench/tecore_pinyin_bench

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "tecore/util/pinyin_util.h"

namespace {

constexpr int kNames = 10000;

const char16_t* const kSyllables[] = {
    u"zhang", u"wang", u"li",   u"zhao", u"liu",    u"chen",  u"yang",   u"huang", u"zhou", u"wu",
    u"xu",    u"sun",  u"ma",   u"zhu",  u"hu",     u"guo",   u"he",     u"lin",   u"luo",  u"gao",
    u"xiao",  u"ming", u"hong", u"jian", u"guo",    u"hua",   u"ping",   u"jing",  u"yan",  u"xin",
    u"a",     u"ai",   u"an",   u"ang",  u"shuang", u"qiang", u"zhuang", u"e",     u"ou",   u"yi",
};

std::vector<std::u16string> make_names() {
  std::mt19937 random(2024);
  std::vector<std::u16string> names;
  names.reserve(kNames);
  for (int i = 0; i < kNames; ++i) {
    std::u16string name;
    for (int n = 2 + static_cast<int>(random() % 3); n > 0; --n) {
      if (!name.empty()) name += u' ';
      name += kSyllables[random() % std::size(kSyllables)];
    }
    names.push_back(std::move(name));
  }
  return names;
}

// Queries a user types: initials and letters of names in the list, so that
// many candidates survive to the last letter.
std::u16string make_query(const std::vector<std::u16string>& names, size_t length, std::mt19937& random) {
  std::u16string query;
  while (query.size() < length) {
    const std::u16string& name = names[random() % names.size()];
    for (char16_t c : name) {
      if (c != u' ' && query.size() < length && random() % 2 == 0) query += c;
    }
  }
  return query;
}

void BM_PinyinScan(benchmark::State& state) {
  static const std::vector<std::u16string> names = make_names();
  std::mt19937 random(static_cast<unsigned>(state.range(0)));
  std::vector<std::u16string> queries;
  for (int i = 0; i < 16; ++i)
    queries.push_back(make_query(names, static_cast<size_t>(state.range(0)), random));
  TeCore::PinYinUtil util;
  size_t q = 0;
  int64_t matches = 0;
  for (auto _ : state) {
    const std::u16string& query = queries[q++ % queries.size()];
    for (const auto& name : names) matches += util.match(name, query);
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches_per_scan"] =
      benchmark::Counter(static_cast<double>(matches) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PinyinScan)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

// A long name of one repeated letter: every position stays a candidate.
void BM_PinyinRepeated(benchmark::State& state) {
  std::u16string pinyin;
  for (int i = 0; i < 200; ++i) pinyin += u"aa ";
  const std::u16string query(static_cast<size_t>(state.range(0)), u'a');
  TeCore::PinYinUtil util;
  for (auto _ : state) benchmark::DoNotOptimize(util.match(pinyin, query + u"b"));
}
BENCHMARK(BM_PinyinRepeated)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
