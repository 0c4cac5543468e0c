// A vector sent as a JSON list of ones through engine_solve_json: four million entries refused by
// the entry limit beside the 250,000 it accepts, and the reading of the four-million line alone.
// The refusal should cost the reading of its 8 MB line and little more. Beside them, the reading
// alone of the largest vector request as the desktop writes it: two vectors of 250,000 decimals of
// 15 digits, each one JSON string of 4.25 MB, and the same request with an escape at the end of
// each string (which the reader then builds run by run instead of taking it whole); and a small
// request, as the desktop reads many.
#include <cstddef>
#include <random>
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

// Two strings of n comma-separated signed decimals of 15 digits ("-1.23456789012345, 4.5..."),
// the second string's last entry followed by `tail` inside the string.
std::string two_string_request(std::size_t n, std::string_view tail) {
  std::mt19937_64 generator(0x5eed);
  const auto entries = [&] {
    std::string text = "\"";
    text.reserve(17 * n + 16);
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) text += ", ";
      if (generator() % 2 == 0) text += '-';
      text += static_cast<char>('1' + generator() % 9);
      text += '.';
      for (int k = 0; k < 14; ++k) text += static_cast<char>('0' + generator() % 10);
    }
    return text + std::string(tail) + "\"";
  };
  return R"({"key": "vector_addition", "inputs": {"u": )" + entries() + R"(, "v": )" + entries() +
         R"(}, "target": null})";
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

void BM_JsonParseTwoStrings250k(benchmark::State& state) {
  static const std::string request = two_string_request(250'000, "");
  for (auto _ : state) {
    auto value = qv::json::json_parse(request);
    benchmark::DoNotOptimize(value);
  }
  state.SetLabel(std::to_string(request.size()) + " B request");
}

void BM_JsonParseTwoStrings250kEscaped(benchmark::State& state) {
  static const std::string request = two_string_request(250'000, "\\n");
  for (auto _ : state) {
    auto value = qv::json::json_parse(request);
    benchmark::DoNotOptimize(value);
  }
  state.SetLabel(std::to_string(request.size()) + " B request");
}

void BM_JsonParseSmallRequest(benchmark::State& state) {
  static const std::string request =
      R"({"key": "determinant", "inputs": {"A": "[[1.5, -2, 3], [4, 5.25, 6], [7, 8, 9e-3]]"}, "target": null})";
  for (auto _ : state) {
    auto value = qv::json::json_parse(request);
    benchmark::DoNotOptimize(value);
  }
}

BENCHMARK(BM_VectorListRefused4M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorListAccepted250k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseList4M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseTwoStrings250k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseTwoStrings250kEscaped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseSmallRequest)->Unit(benchmark::kMicrosecond);

}  // namespace
