// Cost per call of the portable maths library's most used functions (correct rounding through MPFR),
// over arguments spread across their usual ranges so no single fast path dominates.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "libm/libm.hpp"

namespace {

using namespace qv::libm;

// 64 arguments from low to high, cycled through by the loops below.
template <std::size_t n = 64>
constexpr std::array<double, n> spread(double low, double high) {
  std::array<double, n> values{};
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = low + (high - low) * static_cast<double>(i) / (n - 1);
  }
  return values;
}

template <double (*function)(double)>
void unary(benchmark::State& state, double low, double high) {
  const auto args = spread(low, high);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function(args[i++ % args.size()]));
  }
}

void bench_exp(benchmark::State& state) { unary<libm_exp>(state, -20.0, 20.0); }
void bench_log(benchmark::State& state) { unary<libm_log>(state, 1e-3, 1e6); }
void bench_sin(benchmark::State& state) { unary<libm_sin>(state, -10.0, 10.0); }
void bench_sin_large(benchmark::State& state) { unary<libm_sin>(state, 1e15, 1e22); }

void bench_pow(benchmark::State& state) {
  const auto bases = spread(0.1, 100.0);
  const auto exponents = spread(-3.7, 5.3);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % bases.size();
    benchmark::DoNotOptimize(libm_pow(bases[k], exponents[(k * 7) % exponents.size()]));
  }
}

}  // namespace

BENCHMARK(bench_exp);
BENCHMARK(bench_log);
BENCHMARK(bench_sin);
BENCHMARK(bench_sin_large);
BENCHMARK(bench_pow);
