// Speed of the collection builtins on the sizes procedures reach: sorted over 10,000 Ints and
// 10,000 Fractions (the three-way comparison per pair), and the exact sum of 10,000 Fractions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "py/collections.hpp"
#include "py/records.hpp"

namespace {

using qv::py::Value;

constexpr std::size_t kCount = 10'000;

Value random_ints() {
  std::mt19937_64 random(11);
  std::uniform_int_distribution<std::int64_t> values(-1'000'000, 1'000'000);
  std::vector<Value> xs;
  xs.reserve(kCount);
  for (std::size_t k = 0; k < kCount; ++k) xs.push_back(Value::int64(values(random)));
  return qv::py::make_list(std::move(xs));
}

// Small numerators and denominators, as the exact kernels produce: the sort compares by
// cross-multiplication and the sum's denominators grow to the least common multiple.
Value random_fractions() {
  std::mt19937_64 random(13);
  std::uniform_int_distribution<std::int64_t> numerators(-500, 500), denominators(1, 60);
  std::vector<Value> xs;
  xs.reserve(kCount);
  for (std::size_t k = 0; k < kCount; ++k) {
    qv::py::Mpz n(numerators(random)), d(denominators(random));
    xs.push_back(qv::py::make_fraction(qv::py::Rational::from_parts(n.get(), d.get())));
  }
  return qv::py::make_list(std::move(xs));
}

void BM_py_sorted_ints(benchmark::State& state) {
  const Value xs = random_ints();
  for (auto _ : state) benchmark::DoNotOptimize(qv::py::py_sorted(xs, false));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_py_sorted_ints);

void BM_py_sorted_fractions(benchmark::State& state) {
  const Value xs = random_fractions();
  for (auto _ : state) benchmark::DoNotOptimize(qv::py::py_sorted(xs, false));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_py_sorted_fractions);

void BM_py_sum_fractions(benchmark::State& state) {
  const Value xs = random_fractions();
  const Value zero = qv::py::make_fraction(qv::py::Rational());
  for (auto _ : state) benchmark::DoNotOptimize(qv::py::py_sum(xs, zero));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_py_sum_fractions);

}  // namespace
