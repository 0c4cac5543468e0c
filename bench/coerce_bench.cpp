// Speed of reading the largest list inputs typed as text: a vector of 250,000 signed 15-digit
// decimals ("1.23456789012345, -4.56789012345678, ..."), as the large vector sums receive them,
// the same vector sent as a JSON list of numbers, and a 500 x 500 matrix of them in rows of brackets.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "coerce/coerce.hpp"
#include "json/json.hpp"

namespace {

std::string typed_decimal(std::mt19937_64& random) {
  std::string text = random() % 2 ? "-" : "";
  text += static_cast<char>('1' + random() % 9);
  text += '.';
  for (int k = 0; k < 14; ++k) text += static_cast<char>('0' + random() % 10);
  return text;
}

std::string vector_text(std::size_t n) {
  std::mt19937_64 random(250'000);
  std::string text;
  for (std::size_t k = 0; k < n; ++k) text += (k ? ", " : "") + typed_decimal(random);
  return text;
}

std::string matrix_text(std::size_t n) {
  std::mt19937_64 random(500);
  std::string text = "[";
  for (std::size_t i = 0; i < n; ++i) {
    text += i ? ", [" : "[";
    for (std::size_t j = 0; j < n; ++j) text += (j ? ", " : "") + typed_decimal(random);
    text += "]";
  }
  return text + "]";
}

void read(benchmark::State& state, std::string_view type, const qv::coerce::InputValue& value) {
  qv::coerce::InputSpec spec;
  spec.symbol = "v";
  spec.type = type;
  for (auto _ : state) {
    qv::coerce::CoerceResult read = qv::coerce::coerce_input(spec, value);
    if (!read) state.SkipWithError("the input was refused");
    benchmark::DoNotOptimize(read);
  }
}

void BM_coerce_vector_text_250000(benchmark::State& state) {
  static const qv::coerce::InputValue value(std::in_place_index<1>, vector_text(250'000));
  read(state, "vector", value);
}
BENCHMARK(BM_coerce_vector_text_250000)->Unit(benchmark::kMillisecond);

void BM_coerce_vector_json_250000(benchmark::State& state) {
  static const qv::coerce::InputValue value(std::in_place_index<0>,
                                            *qv::json::json_parse("[" + vector_text(250'000) + "]"));
  read(state, "vector", value);
}
BENCHMARK(BM_coerce_vector_json_250000)->Unit(benchmark::kMillisecond);

void BM_coerce_matrix_text_500x500(benchmark::State& state) {
  static const qv::coerce::InputValue value(std::in_place_index<1>, matrix_text(500));
  read(state, "matrix", value);
}
BENCHMARK(BM_coerce_matrix_text_500x500)->Unit(benchmark::kMillisecond);

}  // namespace
