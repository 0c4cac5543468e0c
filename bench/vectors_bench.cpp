// la_dispatch (compute and check) for each vector and linear-transformation capability on its worked
// example and on a largest input: the declared limit where there is one (3 entries, 10 x 10, 10
// entries), 1000 entries where the length is unbounded. Large entries have three decimals, so the
// exact arithmetic works on Fractions with denominators, not on integers.
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

#include "lib/dispatch.hpp"

namespace {

using qv::pack::InputMap;
using qv::py::InputMatrix;
using qv::py::InputVector;

// The length of an unbounded vector in the large cases.
constexpr std::size_t kLongVector = 1000;
constexpr std::size_t kMaxDim = 10;

// Entries in [-9.999, 9.999] with three decimals, the same on every build (the raw mt19937 words
// are reduced by hand: the standard distributions differ between libraries). None is zero.
InputVector decimals(std::size_t n, std::uint32_t seed) {
  std::mt19937 generator(seed);
  InputVector v;
  for (std::size_t i = 0; i < n; ++i) {
    const auto thousandths = static_cast<std::int64_t>(generator() % 19998u) - 9999;
    v.push_back(static_cast<double>(thousandths == 0 ? 1 : thousandths) / 1000.0);
  }
  return v;
}

InputMatrix decimal_rows(std::size_t rows, std::size_t columns, std::uint32_t seed) {
  InputMatrix m;
  for (std::size_t i = 0; i < rows; ++i) m.push_back(decimals(columns, seed + static_cast<std::uint32_t>(i)));
  return m;
}

struct BenchCase {
  std::string name;
  std::string key;
  InputMap inputs;
};

std::vector<BenchCase> cases() {
  const InputVector long_u = decimals(kLongVector, 1u);
  const InputVector long_v = decimals(kLongVector, 2u);
  const InputVector three_u = decimals(3, 3u);
  const InputVector three_v = decimals(3, 4u);
  const InputVector three_w = decimals(3, 5u);
  const InputVector ten_u = decimals(kMaxDim, 6u);
  const InputVector ten_v = decimals(kMaxDim, 7u);
  return {
      {"vector_addition/example", "vector_addition", {{"u", InputVector{1, 2, 3}}, {"v", InputVector{4, 5, 6}}}},
      {"vector_addition/1000", "vector_addition", {{"u", long_u}, {"v", long_v}}},
      {"vector_subtraction/example", "vector_subtraction", {{"u", InputVector{5, 3}}, {"v", InputVector{2, 7}}}},
      {"vector_subtraction/1000", "vector_subtraction", {{"u", long_u}, {"v", long_v}}},
      {"scalar_vector_multiplication/example", "scalar_vector_multiplication",
       {{"k", 4.0}, {"v", InputVector{1, -2, 3}}}},
      {"scalar_vector_multiplication/1000", "scalar_vector_multiplication", {{"k", 2.718}, {"v", long_v}}},
      {"dot_product/example", "dot_product", {{"u", InputVector{1, 2, 3}}, {"v", InputVector{4, -5, 6}}}},
      {"dot_product/1000", "dot_product", {{"u", long_u}, {"v", long_v}}},
      {"outer_product/example", "outer_product", {{"u", InputVector{1, 2}}, {"v", InputVector{3, 4, 5}}}},
      {"outer_product/10x10", "outer_product", {{"u", ten_u}, {"v", ten_v}}},
      {"cross_product/example", "cross_product", {{"u", InputVector{1, 2, 3}}, {"v", InputVector{4, 5, 6}}}},
      {"cross_product/decimals", "cross_product", {{"u", three_u}, {"v", three_v}}},
      {"triple_scalar_product/example", "triple_scalar_product",
       {{"u", InputVector{1, 0, 0}}, {"v", InputVector{0, 1, 0}}, {"w", InputVector{0, 0, 1}}}},
      {"triple_scalar_product/decimals", "triple_scalar_product", {{"u", three_u}, {"v", three_v}, {"w", three_w}}},
      {"vector_norm/example", "vector_norm", {{"v", InputVector{3, 4}}}},
      {"vector_norm/1000", "vector_norm", {{"v", long_v}}},
      {"unit_vector/example", "unit_vector", {{"v", InputVector{3, 4}}}},
      {"unit_vector/1000", "unit_vector", {{"v", long_v}}},
      {"distance_between_points/example", "distance_between_points",
       {{"p", InputVector{1, 2}}, {"r", InputVector{4, 6}}}},
      {"distance_between_points/1000", "distance_between_points", {{"p", long_u}, {"r", long_v}}},
      {"vector_projection/example", "vector_projection", {{"u", InputVector{2, 3}}, {"v", InputVector{1, 0}}}},
      {"vector_projection/1000", "vector_projection", {{"u", long_u}, {"v", long_v}}},
      {"angle_between_vectors/example", "angle_between_vectors", {{"u", InputVector{1, 0}}, {"v", InputVector{1, 1}}}},
      {"angle_between_vectors/1000", "angle_between_vectors", {{"u", long_u}, {"v", long_v}}},
      {"parallelogram_area/example", "parallelogram_area", {{"u", InputVector{3, 0}}, {"v", InputVector{1, 2}}}},
      {"parallelogram_area/decimals", "parallelogram_area", {{"u", three_u}, {"v", three_v}}},
      {"matrix_vector_product/example", "matrix_vector_product",
       {{"A", InputMatrix{{1, 2}, {3, 4}}}, {"x", InputVector{5, 6}}}},
      {"matrix_vector_product/10x10", "matrix_vector_product",
       {{"A", decimal_rows(kMaxDim, kMaxDim, 8u)}, {"x", ten_v}}},
      {"rotate_vector_2d/example", "rotate_vector_2d", {{"v", InputVector{1, 0}}, {"angle", 90.0}}},
      {"rotate_vector_2d/decimals", "rotate_vector_2d", {{"v", InputVector{-3.217, 8.05}}, {"angle", 37.5}}},
  };
}

// Dispatches once before timing: a case that does not solve within the engine's bound would time
// a refusal or a withheld answer, so it is reported instead.
void run(benchmark::State& state, const BenchCase& c) {
  const auto first = qv::la::la_dispatch(c.key, c.inputs);
  const auto* solved = std::get_if<qv::pack::Solved>(&first);
  if (solved == nullptr || !(solved->residual <= 1e-9)) {
    state.SkipWithError("the case does not solve");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv::la::la_dispatch(c.key, c.inputs));
}

const bool registered = [] {
  for (BenchCase& c : cases()) {
    const std::string name = c.name;
    benchmark::RegisterBenchmark(name.c_str(), [c = std::move(c)](benchmark::State& state) { run(state, c); })
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
