// The figures of every capability's worked example, as the compute worker draws them right after
// the solve (the cached answer reused): the time of figures_for_answer alone, its count of
// figures, and how far under the figures' 250 ms wall-clock limit the call stays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "compute/compute.hpp"
#include "data/example_inputs.hpp"
#include "data/model_index.hpp"
#include "lib/figures_json.hpp"

namespace {

constexpr double kLimitMs = 250.0;

void BM_WorkedExampleFigures(benchmark::State& state, std::string key) {
  const std::optional<qv::data::ComputeRequest> form = qv::data::data_example_inputs(key);
  if (!form) {
    state.SkipWithError("no worked example");
    return;
  }
  const qv::compute::ComputeResult result =
      qv::compute::compute_request(qv::compute::compute_installed_linear_algebra(), *form);
  if (!result.solved) {
    state.SkipWithError("worked example not solved");
    return;
  }
  const qv::la::Model& model = qv::la::la_get_model();
  double slowest_ms = 0.0;
  std::size_t figures = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The request's solve is cached on this thread, so this is the figures' own work.
    const std::string text = qv::la::engine_figures_json(model, result.request_text);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    slowest_ms = std::max(slowest_ms, took.count());
    figures = 0;
    for (std::size_t at = text.find("\"slug\""); at != std::string::npos; at = text.find("\"slug\"", at + 1)) ++figures;
    benchmark::DoNotOptimize(text);
  }
  state.counters["figures"] = static_cast<double>(figures);
  state.counters["slowest_ms"] = slowest_ms;
  state.counters["under_250ms_by"] = kLimitMs - slowest_ms;
}

// One benchmark per capability of the index, in the index's order.
const bool registered = [] {
  const qv::data::IndexModel* row = qv::data::data_find_model(qv::data::data_model_index(), "linear_algebra");
  if (row == nullptr) return false;
  for (const qv::data::IndexTopic& topic : row->topics)
    for (const auto& triple : topic.caps)
      benchmark::RegisterBenchmark(("WorkedExampleFigures/" + triple[0]).c_str(), BM_WorkedExampleFigures, triple[0])
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
