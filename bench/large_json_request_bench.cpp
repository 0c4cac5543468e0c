// A vector sent as a JSON list of ones through engine_solve_json: four million entries refused by
// the entry limit beside the 250,000 it accepts, and the reading of the four-million line alone.
// The refusal should cost the reading of its 8 MB line and little more.
#include <cstddef>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "json/json.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"

namespace {

std::string ones_request(std::size_t n) {
  std::string request = R"({"key":"vector_norm","inputs":{"v":[)";
  request.reserve(request.size() + 2 * n + 4);
  for (std::size_t i = 0; i < n; ++i) request += i == 0 ? "1" : ",1";
  return request + "]}}";
}

// Times one request whose outcome must start with `expected`; any other outcome is reported.
void run_request(benchmark::State& state, const std::string& request, std::string_view expected) {
  const qv::la::Model& model = qv::la::la_get_model();
  const std::string first = qv::la::engine_solve_json(model, request);
  if (!first.starts_with(expected)) {
    state.SkipWithError(first.c_str());
    return;
  }
  for (auto _ : state) {
    std::string outcome = qv::la::engine_solve_json(model, request);
    benchmark::DoNotOptimize(outcome);
  }
  state.SetLabel(std::to_string(request.size()) + " B request");
}

void BM_VectorListRefused4M(benchmark::State& state) {
  static const std::string request = ones_request(4'000'000);
  run_request(state, request,
              R"({"outcome":"INVALID_INPUT","message":"v: allows at most 250000 entries, got 4000000.")");
}

void BM_VectorListAccepted250k(benchmark::State& state) {
  static const std::string request = ones_request(250'000);
  run_request(state, request, R"({"outcome":"SOLVED")");
}

void BM_JsonParseList4M(benchmark::State& state) {
  static const std::string request = ones_request(4'000'000);
  for (auto _ : state) {
    auto value = qv::json::json_parse(request);
    benchmark::DoNotOptimize(value);
  }
}

BENCHMARK(BM_VectorListRefused4M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorListAccepted250k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseList4M)->Unit(benchmark::kMillisecond);

}  // namespace
