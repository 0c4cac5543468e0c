// engine_solve_json on the installed model for determinant, matrix_inverse and matrix_rank with a
// 10 x 10 matrix typed as text: the whole path from request line to Outcome text, exact
// arithmetic included. Two matrices: short 3-decimal entries and the Hilbert matrix in float reprs.
#include <array>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include <benchmark/benchmark.h>

#include "solve_json_bench_support.hpp"

namespace {

constexpr int kSize = 10;

template <typename Entry>
std::string matrix_text(Entry entry) {
  return qv::bench::square_matrix_text(kSize, entry);
}

// Entries in [-9.999, 9.999] with exactly three decimals ("0.123", "-4.567"). The raw mt19937
// words are reduced by hand because the standard distributions differ between libraries, and the
// matrix must be the same on every build; with this seed it is nonsingular and of full rank.
std::string decimal_matrix_text() {
  std::mt19937 generator(20240611u);
  return matrix_text([&generator](int, int) {
    const std::int64_t thousandths = static_cast<std::int64_t>(generator() % 19999u) - 9999;
    const std::int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
    const std::string fraction = std::to_string(magnitude % 1000);
    std::string text = thousandths < 0 ? "-" : "";
    text += std::to_string(magnitude / 1000);
    text += '.';
    text.append(3 - fraction.size(), '0');
    return text + fraction;
  });
}

// H[i][j] = 1 / (i + j + 1) as the double nearest it, written as Python's repr writes it: the
// shortest text that reads back to the same double (1/3 as 0.3333333333333333), "1.0" for one.
// Every entry lies in [1/19, 1], where repr never switches to an exponent.
std::string hilbert_matrix_text() {
  return matrix_text([](int i, int j) {
    std::array<char, 32> buffer{};
    const double value = 1.0 / static_cast<double>(i + j + 1);
    const std::to_chars_result written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    std::string text(buffer.data(), written.ec == std::errc() ? written.ptr : buffer.data());
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  });
}

std::string request_text(std::string_view key, const std::string& matrix) {
  return std::string(R"({"key": ")") + std::string(key) + R"(", "inputs": {"A": ")" + matrix +
         R"("}, "target": null})";
}

void run(benchmark::State& state, std::string_view key, const std::string& matrix) {
  qv::bench::run_solve_json(state, request_text(key, matrix));
}

void BM_SolveJsonDecimal(benchmark::State& state, std::string_view key) {
  static const std::string matrix = decimal_matrix_text();
  run(state, key, matrix);
}

void BM_SolveJsonHilbert(benchmark::State& state, std::string_view key) {
  static const std::string matrix = hilbert_matrix_text();
  run(state, key, matrix);
}

BENCHMARK_CAPTURE(BM_SolveJsonDecimal, determinant, "determinant")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SolveJsonDecimal, matrix_inverse, "matrix_inverse")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SolveJsonDecimal, matrix_rank, "matrix_rank")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SolveJsonHilbert, determinant, "determinant")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SolveJsonHilbert, matrix_inverse, "matrix_inverse")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SolveJsonHilbert, matrix_rank, "matrix_rank")->Unit(benchmark::kMicrosecond);

}  // namespace
