// Speed of the shared exact kernels on the largest matrices the capabilities accept (10 x 10): the
// determinant, inverse and rank of the Hilbert matrix (small entries, growing denominators) and of a
// matrix of 3-decimal entries made exact as Fractions, with the work steps each call counts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "procedures/common/kernels_exact.hpp"
#include "py/records.hpp"
#include "py/work.hpp"

namespace {

using qv::py::Value;

constexpr int kOrder = 10;

Value fraction(std::int64_t n, std::int64_t d) {
  qv::py::Mpz nz(n), dz(d);
  return qv::py::make_fraction(qv::py::Rational::from_parts(nz.get(), dz.get()));
}

// H[i][j] = 1 / (i + j + 1).
Value hilbert() {
  std::vector<Value> rows;
  for (int i = 0; i < kOrder; ++i) {
    std::vector<Value> row;
    for (int j = 0; j < kOrder; ++j) row.push_back(fraction(1, i + j + 1));
    rows.push_back(qv::py::make_list(std::move(row)));
  }
  return qv::py::make_list(std::move(rows));
}

// Entries k / 1000 with k in [-9999, 9999] (so -9.999 to 9.999), from a fixed seed: the exact value
// of what a user types with three decimals. mt19937_64's output is fixed by the standard (a
// distribution's is not), so the matrix is the same with every standard library.
Value three_decimals() {
  std::mt19937_64 random(20240611);
  auto thousandths = [&random] { return static_cast<std::int64_t>(random() % 19999) - 9999; };
  std::vector<Value> rows;
  for (int i = 0; i < kOrder; ++i) {
    std::vector<Value> row;
    for (int j = 0; j < kOrder; ++j) row.push_back(fraction(thousandths(), 1000));
    rows.push_back(qv::py::make_list(std::move(row)));
  }
  return qv::py::make_list(std::move(rows));
}

template <qv::py::PyResult (*Kernel)(const Value&)>
void run(benchmark::State& state, const Value& A) {
  std::uint64_t steps = 0;
  for (auto _ : state) {
    const std::uint64_t before = qv::py::work_steps();
    auto result = Kernel(A);
    steps = qv::py::work_steps() - before;
    if (!result) state.SkipWithError("the kernel failed");
    benchmark::DoNotOptimize(result);
  }
  state.counters["work_steps"] = static_cast<double>(steps);
}

void BM_DeterminantHilbert(benchmark::State& state) { run<qv::la::la_compute_determinant>(state, hilbert()); }
void BM_InverseHilbert(benchmark::State& state) { run<qv::la::la_invert_matrix>(state, hilbert()); }
void BM_RankHilbert(benchmark::State& state) { run<qv::la::la_compute_rank>(state, hilbert()); }
void BM_DeterminantThreeDecimals(benchmark::State& state) {
  run<qv::la::la_compute_determinant>(state, three_decimals());
}
void BM_InverseThreeDecimals(benchmark::State& state) { run<qv::la::la_invert_matrix>(state, three_decimals()); }
void BM_RankThreeDecimals(benchmark::State& state) { run<qv::la::la_compute_rank>(state, three_decimals()); }

BENCHMARK(BM_DeterminantHilbert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InverseHilbert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankHilbert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeterminantThreeDecimals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InverseThreeDecimals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankThreeDecimals)->Unit(benchmark::kMicrosecond);

}  // namespace
