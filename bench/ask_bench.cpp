// The question reader on the installed model: the warm-up (building the question index of the pack,
// the documented forms with their slots included), reading one question warm (through a documented
// form, and through the general reader), and ranking one search.
#include <benchmark/benchmark.h>

#include "ask/ask.hpp"
#include "ask/index.hpp"
#include "lib/model.hpp"

namespace {

const qv::la::Model& model() { return qv::la::la_get_model(); }

void BM_AskIndexBuild(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::ask::question_index_build(model()));
  state.counters["capabilities"] = static_cast<double>(model().procedures.size());
  state.counters["forms"] = static_cast<double>(model().forms.size());
}
BENCHMARK(BM_AskIndexBuild)->Unit(benchmark::kMillisecond);

void BM_AskQuestionThroughAForm(benchmark::State& state) {
  static_cast<void>(qv::ask::ask_rank(model(), "energy", 1));
  for (auto _ : state)
    benchmark::DoNotOptimize(qv::ask::ask_question(model(), "What is the determinant of [[2, 1], [5, 3]]?"));
}
BENCHMARK(BM_AskQuestionThroughAForm)->Unit(benchmark::kMicrosecond);

void BM_AskQuestionThroughTheReader(benchmark::State& state) {
  static_cast<void>(qv::ask::ask_rank(model(), "energy", 1));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        qv::ask::ask_question(model(), "Find the sum of the first matrix [[1, 2], [3, 4]] and the second matrix [[5, 6], [7, 8]]."));
}
BENCHMARK(BM_AskQuestionThroughTheReader)->Unit(benchmark::kMicrosecond);

void BM_AskRankSearch(benchmark::State& state) {
  static_cast<void>(qv::ask::ask_rank(model(), "energy", 1));
  for (auto _ : state) benchmark::DoNotOptimize(qv::ask::ask_rank(model(), "matrix decompos", 60));
}
BENCHMARK(BM_AskRankSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
