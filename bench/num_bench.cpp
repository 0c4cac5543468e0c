// Speed of the number texts: repr and "g" to six digits, which print every float the answers and
// figures show, the JSON number text of the answers' floats (the shortest digits of sums of typed
// decimals, and of 17-digit doubles), and the float-literal reader, which reads every number typed in.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "num/decimal.hpp"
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

// Exact sums of two typed 15-digit decimals in [1, 10), of either sign, rounded once, as the large
// vector sums answer them: decimals of 14 places whose shortest digits are those places (up to 16
// digits, a few of them with trailing zeros).
std::vector<double> typed_sums() {
  std::mt19937_64 random(29);
  std::vector<double> xs;
  for (int i = 0; i < 4096; ++i) {
    const auto typed = [&] {
      const auto digits = static_cast<std::int64_t>(100'000'000'000'000 + random() % 900'000'000'000'000);
      return random() % 2 ? -digits : digits;
    };
    xs.push_back(static_cast<double>(typed() + typed()) / 1e14);
  }
  return xs;
}

// Doubles of 17 significant digits: random bit patterns in [1, 1024), which no short decimal reads
// back as.
std::vector<double> seventeen_digit_doubles() {
  std::mt19937_64 random(17);
  std::vector<double> xs;
  for (int i = 0; i < 4096; ++i) xs.push_back(std::bit_cast<double>((random() >> 12) | (static_cast<std::uint64_t>(1023 + i % 10) << 52)));
  return xs;
}

template <class Text>
void run_over(benchmark::State& state, const std::vector<double>& xs, Text text) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(text(xs[i]));
    i = (i + 1) % xs.size();
  }
}

void BM_num_json_float_text_typed_sums(benchmark::State& state) {
  static const std::vector<double> xs = typed_sums();
  run_over(state, xs, qv::num::num_json_float_text);
}
BENCHMARK(BM_num_json_float_text_typed_sums);

void BM_num_json_float_text_17_digits(benchmark::State& state) {
  static const std::vector<double> xs = seventeen_digit_doubles();
  run_over(state, xs, qv::num::num_json_float_text);
}
BENCHMARK(BM_num_json_float_text_17_digits);

// The same texts without the std::string, as a JSON value that copies the text takes them.
void BM_num_json_float_chars_typed_sums(benchmark::State& state) {
  static const std::vector<double> xs = typed_sums();
  run_over(state, xs, [](double x) { return qv::num::num_json_float_chars(x).view().size(); });
}
BENCHMARK(BM_num_json_float_chars_typed_sums);

void BM_num_decimal_shortest_typed_sums(benchmark::State& state) {
  static const std::vector<double> xs = typed_sums();
  run_over(state, xs, [](double x) { return qv::num::num_decimal_shortest(std::fabs(x)).count; });
}
BENCHMARK(BM_num_decimal_shortest_typed_sums);

void BM_num_decimal_shortest_17_digits(benchmark::State& state) {
  static const std::vector<double> xs = seventeen_digit_doubles();
  run_over(state, xs, [](double x) { return qv::num::num_decimal_shortest(x).count; });
}
BENCHMARK(BM_num_decimal_shortest_17_digits);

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
