// Speed of the least-squares and vector-space capabilities through the dispatcher (read, compute
// and check): each worked example, and each on the largest input it accepts, with entries of three
// decimals such as a user types (exact Fractions with denominators up to 1000 once read).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/dispatch.hpp"
#include "py/work.hpp"

namespace {

using qv::pack::InputMap;
using qv::py::InputMatrix;
using qv::py::InputVector;

constexpr std::size_t kMaxDim = 10;
constexpr std::size_t kMostPolynomialPoints = 200;
constexpr std::size_t kMostLinePoints = 1000;

// Values k / 1000 with k in [-9999, 9999], from a fixed seed: mt19937_64's output is fixed by the
// standard (a distribution's is not), so the inputs are the same with every standard library.
class ThreeDecimals {
 public:
  double next() { return static_cast<double>(static_cast<std::int64_t>(random_() % 19999) - 9999) / 1000.0; }
  InputVector vector(std::size_t n) {
    InputVector v(n);
    for (double& x : v) x = next();
    return v;
  }
  InputMatrix matrix(std::size_t rows, std::size_t columns) {
    InputMatrix m(rows);
    for (auto& row : m) row = vector(columns);
    return m;
  }

 private:
  std::mt19937_64 random_{20240611};
};

// A 10 x 10 matrix of rank 5: the product of random 10 x 5 and 5 x 10 integer matrices, so half the
// columns are free and the null space has five basis vectors.
InputMatrix rank_five() {
  std::mt19937_64 random(7);
  auto small = [&random] { return static_cast<double>(static_cast<std::int64_t>(random() % 19) - 9); };
  InputMatrix left(kMaxDim, std::vector<double>(5)), right(5, std::vector<double>(kMaxDim));
  for (auto& row : left)
    for (double& x : row) x = small();
  for (auto& row : right)
    for (double& x : row) x = small();
  InputMatrix product(kMaxDim, std::vector<double>(kMaxDim, 0.0));
  for (std::size_t i = 0; i < kMaxDim; ++i)
    for (std::size_t j = 0; j < kMaxDim; ++j)
      for (std::size_t k = 0; k < 5; ++k) product[i][j] += left[i][k] * right[k][j];
  return product;
}

// Distinct x values for the fits: i / 10 plus a three-decimal offset below 0.05.
InputVector distinct_x(std::size_t n) {
  std::mt19937_64 random(11);
  InputVector x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i * 100 + random() % 50) / 1000.0;
  return x;
}

void run(benchmark::State& state, std::string_view key, const InputMap& inputs) {
  std::uint64_t steps = 0;
  for (auto _ : state) {
    const std::uint64_t before = qv::py::work_steps();
    auto result = qv::la::la_dispatch(key, inputs);
    steps = qv::py::work_steps() - before;
    const auto* solved = std::get_if<qv::pack::Solved>(&result);
    if (solved == nullptr || !(solved->residual <= 1e-9)) state.SkipWithError("no answer that passes its check");
    benchmark::DoNotOptimize(result);
  }
  state.counters["work_steps"] = static_cast<double>(steps);
}

void worked_examples() {
  struct Example {
    const char* name;
    std::string_view key;
    InputMap inputs;
  };
  static const Example examples[] = {
      {"least_squares_solution", "least_squares_solution",
       {{"A", InputMatrix{{1, 0}, {0, 1}, {1, 1}}}, {"b", InputVector{1, 1, 0}}}},
      {"least_squares_polynomial", "least_squares_polynomial",
       {{"x", InputVector{0, 1, 2, 3}}, {"y", InputVector{1, 0, 3, 10}}, {"degree", std::int64_t{2}}}},
      {"least_squares_line", "least_squares_line", {{"x", InputVector{1, 2, 3, 4}}, {"y", InputVector{2, 3, 5, 4}}}},
      {"projection_matrix", "projection_matrix", {{"A", InputMatrix{{1}, {2}}}}},
      {"pseudoinverse", "pseudoinverse", {{"A", InputMatrix{{1, 0}, {0, 1}, {1, 1}}}}},
      {"null_space", "null_space", {{"A", InputMatrix{{1, 2, 3}, {2, 4, 6}}}}},
      {"column_space", "column_space", {{"A", InputMatrix{{1, 2, 3}, {2, 4, 7}}}}},
      {"linear_independence", "linear_independence", {{"vectors", InputMatrix{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}}},
      {"gram_schmidt", "gram_schmidt", {{"vectors", InputMatrix{{3, 4}, {1, 0}}}}},
      {"change_of_basis", "change_of_basis", {{"basis", InputMatrix{{1, 1}, {1, -1}}}, {"v", InputVector{3, 1}}}},
  };
  for (const Example& e : examples) {
    benchmark::RegisterBenchmark((std::string("Example/") + e.name).c_str(),
                                 [&e](benchmark::State& state) { run(state, e.key, e.inputs); })
        ->Unit(benchmark::kMicrosecond);
  }
}

void largest_inputs() {
  struct Largest {
    const char* name;
    std::string_view key;
    InputMap inputs;
  };
  ThreeDecimals d;
  static std::vector<Largest> largest;
  largest = {
      {"least_squares_solution/10x10", "least_squares_solution",
       {{"A", d.matrix(kMaxDim, kMaxDim)}, {"b", d.vector(kMaxDim)}}},
      {"least_squares_polynomial/200_points_degree_8", "least_squares_polynomial",
       {{"x", distinct_x(kMostPolynomialPoints)}, {"y", d.vector(kMostPolynomialPoints)}, {"degree", std::int64_t{8}}}},
      {"least_squares_line/1000_points", "least_squares_line",
       {{"x", d.vector(kMostLinePoints)}, {"y", d.vector(kMostLinePoints)}}},
      {"projection_matrix/10x10", "projection_matrix", {{"A", d.matrix(kMaxDim, kMaxDim)}}},
      {"projection_matrix/10x9", "projection_matrix", {{"A", d.matrix(kMaxDim, kMaxDim - 1)}}},
      {"pseudoinverse/10x10", "pseudoinverse", {{"A", d.matrix(kMaxDim, kMaxDim)}}},
      {"pseudoinverse/9x10", "pseudoinverse", {{"A", d.matrix(kMaxDim - 1, kMaxDim)}}},
      {"null_space/10x10_rank_5", "null_space", {{"A", rank_five()}}},
      {"column_space/10x10", "column_space", {{"A", d.matrix(kMaxDim, kMaxDim)}}},
      {"linear_independence/10x10", "linear_independence", {{"vectors", d.matrix(kMaxDim, kMaxDim)}}},
      {"gram_schmidt/10x10", "gram_schmidt", {{"vectors", d.matrix(kMaxDim, kMaxDim)}}},
      {"change_of_basis/10x10", "change_of_basis", {{"basis", d.matrix(kMaxDim, kMaxDim)}, {"v", d.vector(kMaxDim)}}},
  };
  for (const Largest& l : largest) {
    benchmark::RegisterBenchmark((std::string("Largest/") + l.name).c_str(),
                                 [&l](benchmark::State& state) { run(state, l.key, l.inputs); })
        ->Unit(benchmark::kMicrosecond);
  }
}

const bool kRegistered = [] {
  worked_examples();
  largest_inputs();
  return true;
}();

}  // namespace
