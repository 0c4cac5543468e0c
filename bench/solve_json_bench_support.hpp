// What the benchmarks of engine_solve_json share: a square matrix written as request text, the
// timed loop that solves one request once first and reports a request that does not solve, and the
// registration of a table of named requests.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "lib/model.hpp"
#include "lib/solve_json.hpp"

namespace qv::bench {

// "[[e, ...], ...]" of a size x size matrix with each entry written by `entry(i, j)` as a string.
template <typename Entry>
std::string square_matrix_text(int size, Entry entry) {
  std::string text = "[";
  for (int i = 0; i < size; ++i) {
    text += i == 0 ? "[" : ", [";
    for (int j = 0; j < size; ++j) {
      if (j > 0) text += ", ";
      text += entry(i, j);
    }
    text += "]";
  }
  return text + "]";
}

// Solves once before timing: a request whose outcome is not `expected` (SOLVED, or the code of a
// refusal that costs as much as an answer) would time something else, so it is reported with its
// Outcome text instead. The label gives the sizes of the request and the outcome.
inline void run_solve_json(benchmark::State& state, const std::string& request,
                           std::string_view expected = "SOLVED") {
  const qv::la::Model& model = qv::la::la_get_model();
  const std::string first = qv::la::engine_solve_json(model, request);
  if (!first.starts_with(std::string(R"({"outcome":")") + std::string(expected) + "\"")) {
    state.SkipWithError(first.c_str());
    return;
  }
  for (auto _ : state) {
    std::string outcome = qv::la::engine_solve_json(model, request);
    benchmark::DoNotOptimize(outcome);
  }
  state.SetLabel(std::to_string(request.size()) + " B request, " + std::to_string(first.size()) + " B outcome");
}

// One benchmark: its name, the capability's key and the request's "inputs" object as JSON text.
struct SolveRequest {
  std::string name;
  std::string key;
  std::string inputs;
};

// Registers one benchmark per request, timed in microseconds; returns true, for a registering constant.
inline bool register_solve_requests(const std::vector<SolveRequest>& requests) {
  for (const SolveRequest& r : requests) {
    const std::string request = R"({"key": ")" + r.key + R"(", "inputs": )" + r.inputs + R"(, "target": null})";
    benchmark::RegisterBenchmark(r.name.c_str(), [request](benchmark::State& state) {
      run_solve_json(state, request);
    })->Unit(benchmark::kMicrosecond);
  }
  return true;
}

}  // namespace qv::bench
