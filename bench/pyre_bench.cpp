// Speed of the regular expressions as the input coercion uses them: a cached compile followed by
// a fullmatch and its groups (one edge of an edge list), and a split of a typed list.
#include <benchmark/benchmark.h>

#include <string>

#include "py/records.hpp"
#include "pyre/match.hpp"

namespace {

using qv::pyre::pattern_record;

// Each iteration compiles again, as a caller does per input: after the first, a cache look-up.
void BM_CachedFullmatchGroups(benchmark::State& state) {
  const qv::py::Value subject = qv::py::make_str("node_a - node_b ; 2.5");
  for (auto _ : state) {
    auto p = qv::pyre::pyre_compile(R"(\s*(\S+)\s*-\s*(\S+)\s*(?:[;,]\s*(\S+))?\s*)", 0);
    auto m = qv::pyre::pyre_pattern_match(pattern_record(*p), "fullmatch", subject);
    auto groups = qv::pyre::pyre_match_method(qv::pyre::match_record(*m), "groups", {});
    benchmark::DoNotOptimize(groups);
  }
}
BENCHMARK(BM_CachedFullmatchGroups);

void BM_CachedFullmatchSeparator(benchmark::State& state) {
  const qv::py::Value subject = qv::py::make_str(";  ");
  for (auto _ : state) {
    auto p = qv::pyre::pyre_compile(R"([;,]\s*)", 0);
    auto m = qv::pyre::pyre_pattern_match(pattern_record(*p), "fullmatch", subject);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_CachedFullmatchSeparator);

// A typed list of state.range(0) numbers, split at its separators.
void BM_SplitList(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += std::to_string(i * 37 % 1000) + (i % 2 ? "; " : ", ");
  auto p = qv::pyre::pyre_compile(R"([;,]\s*)", 0);
  for (auto _ : state) {
    auto pieces = qv::pyre::pyre_split(pattern_record(*p), text);
    benchmark::DoNotOptimize(pieces);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SplitList)->Arg(8)->Arg(1000);

}  // namespace
