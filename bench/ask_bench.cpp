// The question reader on the installed model: the warm-up (building the question index of the pack,
// the documented forms with their slots included), reading one question warm (through a documented
// form, and through the general reader), reading a set of typed questions, and ranking one search.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>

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

// Questions as people type them, read by the general reader: vectors in parentheses for vector
// inputs and as the rows of a matrix of vectors, a lone number after "at" or "to the power", two
// written matrices to add. The time is per question.
void BM_AskTypedQuestions(benchmark::State& state) {
  static constexpr const char* kQuestions[] = {
      "What is the sum of (1, 2, 3) and (3, 2, 1)?",
      "Are (1, 1, 0), (0, 1, 1) and (1, 0, 1) linearly independent?",
      "What is A to the power 3 for A = [[2, 0], [0, 1]]?",
      "Interpolate linearly through x = [1, 3, 5] and y = [2, 6, 4] and give the value at 4.",
      "Add A = [[1, 2], [0, 1]] and B = [[3, 0], [1, 1]].",
      "Find the eigenvalues of [[1, 2], [3, 1]].",
      "What is the norm of (6, 8)?",
      "Find the dot product of (1, 2, 3) and (4, 5, 1_000).",
  };
  static_cast<void>(qv::ask::ask_rank(model(), "energy", 1));
  for (auto _ : state)
    for (const char* question : kQuestions) benchmark::DoNotOptimize(qv::ask::ask_question(model(), question));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * std::size(kQuestions));
}
BENCHMARK(BM_AskTypedQuestions)->Unit(benchmark::kMicrosecond);

void BM_AskRankSearch(benchmark::State& state) {
  static_cast<void>(qv::ask::ask_rank(model(), "energy", 1));
  for (auto _ : state) benchmark::DoNotOptimize(qv::ask::ask_rank(model(), "matrix decompos", 60));
}
BENCHMARK(BM_AskRankSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
