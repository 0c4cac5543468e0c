// Speed of the number texts: repr and "g" to six digits, which print every float the answers and
// figures show, and the float-literal reader, which reads every number typed in.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "num/float_text.hpp"
#include "num/parse_float.hpp"

namespace {

// Doubles as answers hold them: a few common round values and spread-out magnitudes, then random
// bit patterns over the whole range (the hardest case for shortest digits).
std::vector<double> sample_doubles() {
  std::vector<double> xs = {0.1, 1.0 / 3.0, 2.5, 100.0, 1e16, 1e-5, 6.283185307179586, 5e-324};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> uniform(-1000.0, 1000.0);
  for (int i = 0; i < 500; ++i) xs.push_back(uniform(random));
  while (xs.size() < 1024) {
    const double x = std::bit_cast<double>(random());
    if (std::isfinite(x)) xs.push_back(x);
  }
  return xs;
}

const std::vector<double>& doubles() {
  static const std::vector<double> xs = sample_doubles();
  return xs;
}

void BM_num_float_repr(benchmark::State& state) {
  const auto& xs = doubles();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::num::num_float_repr(xs[i]));
    i = (i + 1) % xs.size();
  }
}
BENCHMARK(BM_num_float_repr);

void BM_num_format_sig_6(benchmark::State& state) {
  const auto& xs = doubles();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::num::num_format_sig(6, xs[i]));
    i = (i + 1) % xs.size();
  }
}
BENCHMARK(BM_num_format_sig_6);

// Texts as people type them and as reprs come back, with a few that take the slower paths: white
// space, underscores, the words and text that is not a number.
std::vector<std::string> sample_texts() {
  std::vector<std::string> texts = {"3.14", " 42 ", "1_000.5", "-inf", "nan", "1e-3", "abc", "\u00a02.5\u3000"};
  for (const double x : doubles()) texts.push_back(qv::num::num_float_repr(x));
  return texts;
}

void BM_coerce_parse_float(benchmark::State& state) {
  static const std::vector<std::string> texts = sample_texts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::num::coerce_parse_float(texts[i]));
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(BM_coerce_parse_float);

}  // namespace
