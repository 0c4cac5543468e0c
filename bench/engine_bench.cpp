// engine_solve of one native procedure with a 10 x 10 matrix input read through coercion, the
// native computation itself trivial: the cost of the driver, the reading and the Outcome.
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/outcome.hpp"
#include "engine/solve.hpp"
#include "json/json.hpp"
#include "pack/pack.hpp"

namespace {

using qv::engine::InputValue;
using qv::engine::NamedInput;

// One native procedure with a matrix input; the computation answers at once.
qv::pack::Pack matrix_pack() {
  std::expected<qv::pack::Pack, std::string> pack = qv::pack::pack_load(R"({
    "kinds": {"number": {"unit": "1"}},
    "relations": [],
    "procedures": [{
      "key": "trace", "name": "Trace", "method": "the sum of the diagonal entries", "primary": "t", "native": true,
      "inputs": [{"symbol": "A", "kind": "number", "meaning": "a square matrix", "type": "matrix"}],
      "outputs": [{"symbol": "t", "kind": "number", "meaning": "the trace"}]
    }]
  })");
  if (!pack) return {};
  pack->native_compute = [](std::string_view, const qv::pack::InputMap&) -> qv::pack::NativeResult {
    return qv::pack::Solved{{{"t", qv::json::JsonValue::number("55")}}, 0.0};
  };
  return std::move(*pack);
}

// "[[1.5, 2, ...], ...]": ten rows of ten numbers, mixing integers and fractions.
std::string matrix_text() {
  std::string text = "[";
  for (int i = 0; i < 10; ++i) {
    text += i == 0 ? "[" : ", [";
    for (int j = 0; j < 10; ++j) {
      if (j > 0) text += ", ";
      text += std::to_string(i * 10 + j);
      if ((i + j) % 2 == 1) text += ".5";
    }
    text += "]";
  }
  return text + "]";
}

void run(benchmark::State& state, const std::vector<NamedInput>& inputs) {
  const qv::pack::Pack pack = matrix_pack();
  const std::optional<std::string> target;
  for (auto _ : state) {
    qv::engine::Outcome outcome = qv::engine::engine_solve(pack, "trace", inputs, target);
    benchmark::DoNotOptimize(outcome);
  }
  if (qv::engine::engine_solve(pack, "trace", inputs, target).outcome != qv::engine::kSolved) {
    state.SkipWithError("the solve did not succeed");
  }
}

// The matrix as a request sends it: a JSON array of arrays.
void BM_EngineSolveMatrixJson(benchmark::State& state) {
  std::vector<NamedInput> inputs;
  inputs.push_back(
      NamedInput{"A", qv::engine::engine_input_from_json(*qv::json::json_parse(matrix_text()))});
  run(state, inputs);
}
BENCHMARK(BM_EngineSolveMatrixJson);

// The matrix as a user types it: one text with nested brackets.
void BM_EngineSolveMatrixText(benchmark::State& state) {
  std::vector<NamedInput> inputs;
  inputs.push_back(NamedInput{"A", InputValue(std::in_place_index<1>, matrix_text())});
  run(state, inputs);
}
BENCHMARK(BM_EngineSolveMatrixText);

}  // namespace
