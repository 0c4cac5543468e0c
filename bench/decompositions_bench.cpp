// engine_solve_json for each decomposition, matrix-function and matrix-norm capability: its worked
// example, and a largest allowed input (10 x 10, with the exponential's largest number of
// squarings). Compute and check are both timed: every check here decomposes or multiplies again.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "solve_json_bench_support.hpp"

namespace {

constexpr int kSize = 10;

// A kSize x kSize matrix of integers as request text.
template <typename Entry>
std::string integer_matrix(Entry entry) {
  return qv::bench::square_matrix_text(kSize, [&](int i, int j) { return std::to_string(entry(i, j)); });
}

// Entries in -5 .. 5 from a fixed quadratic congruence: nonsingular (determinant 292307565), with
// absolute column sums up to 36, which already takes the exponential's largest number of squarings
// (7, as for a 1-norm of 50).
std::int64_t general_entry(int i, int j) { return (7 * i * i + 5 * j * j + 3 * i * j + 2 * i + 1) % 11 - 5; }

// M^T M + 10 I for the general M: symmetric positive definite, integer entries.
std::int64_t positive_definite_entry(int i, int j) {
  std::int64_t sum = i == j ? 10 : 0;
  for (int k = 0; k < kSize; ++k) sum += general_entry(k, i) * general_entry(k, j);
  return sum;
}

const std::string& general() {
  static const std::string text = integer_matrix(general_entry);
  return text;
}

const std::string& positive_definite() {
  static const std::string text = integer_matrix(positive_definite_entry);
  return text;
}

void run(benchmark::State& state, std::string_view key, const std::string& inputs,
         std::string_view expected = "SOLVED") {
  qv::bench::run_solve_json(
      state, std::string(R"({"key": ")") + std::string(key) + R"(", "inputs": )" + inputs + R"(, "target": null})",
      expected);
}

std::string matrix_input(const std::string& A) { return R"({"A": ")" + A + R"("})"; }

void BM_WorkedExample(benchmark::State& state, std::string_view key, std::string_view inputs) {
  run(state, key, std::string(inputs));
}

void BM_General(benchmark::State& state, std::string_view key) { run(state, key, matrix_input(general())); }

void BM_PositiveDefinite(benchmark::State& state, std::string_view key) {
  run(state, key, matrix_input(positive_definite()));
}

// The general matrix with three-decimal entries (e + 0.123 (i + 2 j mod 7)), as typed, and the same
// times 10^power (written as entry "e-300"): a matrix scaled by a power of ten as a whole must cost
// at most a few times the unscaled one.
std::string decimal_general(int power) {
  return qv::bench::square_matrix_text(kSize, [power](int i, int j) {
    const std::int64_t thousandths = 1000 * general_entry(i, j) + 123 * ((i + 2 * j) % 7);
    std::string text = std::to_string(thousandths) + "e" + std::to_string(power - 3);
    return text;
  });
}

void BM_DecimalScaled(benchmark::State& state, std::string_view key, int power) {
  run(state, key, matrix_input(decimal_general(power)));
}

// The symmetric counterpart: the positive definite matrix times 10^power.
void BM_PositiveDefiniteScaled(benchmark::State& state, std::string_view key, int power) {
  run(state, key, matrix_input(qv::bench::square_matrix_text(kSize, [power](int i, int j) {
        return std::to_string(positive_definite_entry(i, j)) + "e" + std::to_string(power);
      })));
}

void BM_LowRankHalf(benchmark::State& state) {
  run(state, "low_rank_approximation", R"({"A": ")" + general() + R"(", "k": 5})");
}

// The rank-5 approximation of the decimal matrix times 10^power: its check judges sigma_6 on the
// Gram matrix's exact polynomial.
void BM_LowRankScaled(benchmark::State& state, int power) {
  run(state, "low_rank_approximation", R"({"A": ")" + decimal_general(power) + R"(", "k": 5})");
}

// Q diag(1 .. 7, 1e-9, tail) Q^T, Q the Householder reflection of (general_entry(i, 3) + 1/2), its
// 17-digit entries times 10^power. With the tail 1e-15, 1e-21 the float sweeps refuse its ranks 8
// and 9 (the values below 1e-9 lost to their rounding) at every scale; with 1e-16, 1e-18 its polar
// factor U is formed on the exact route at every scale (sigma_9 + sigma_10 lies far below 1e-6
// sigma_1), and at 1e-200 that route refuses it: the P it finds, rounded, is not positive definite.
std::string nearly_rank_deficient(int power, double second_last = 1e-15, double last = 1e-21) {
  const double d[kSize] = {1, 2, 3, 4, 5, 6, 7, 1e-9, second_last, last};
  double w[kSize], ww = 0.0;
  for (int i = 0; i < kSize; ++i) {
    w[i] = static_cast<double>(general_entry(i, 3)) + 0.5;
    ww += w[i] * w[i];
  }
  double Q[kSize][kSize], A[kSize][kSize];
  for (int i = 0; i < kSize; ++i)
    for (int j = 0; j < kSize; ++j) Q[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * w[i] * w[j] / ww;
  for (int i = 0; i < kSize; ++i)
    for (int j = i; j < kSize; ++j) {
      double sum = 0.0;
      for (int k = 0; k < kSize; ++k) sum += Q[i][k] * d[k] * Q[j][k];
      A[i][j] = A[j][i] = sum;
    }
  return qv::bench::square_matrix_text(kSize, [&](int i, int j) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.16e", A[i][j]);
    const std::string text(digits);
    const std::size_t e = text.find('e');
    return text.substr(0, e) + "e" + std::to_string(std::stoi(text.substr(e + 1)) + power);
  });
}

void BM_ExactRouteLowRank(benchmark::State& state, int k, int power) {
  run(state, "low_rank_approximation",
      R"({"A": ")" + nearly_rank_deficient(power) + R"(", "k": )" + std::to_string(k) + "}");
}

void BM_ExactRoutePolar(benchmark::State& state, int power) {
  run(state, "polar_decomposition", matrix_input(nearly_rank_deficient(power, 1e-16, 1e-18)),
      power == -200 ? "INVALID_INPUT" : "SOLVED");
}

// A 10 x 10 whose entries mix decimal orders from 1e-300 to 1e300: each d.t x 10^e, with d in
// -9 .. 9, t in 0 .. 9 and e in -300 .. 300 drawn by mt19937 from `seed` (the same words on every
// platform), row by row. The float sweeps refuse such matrices, so their low-rank approximations
// and polar factors take the exact route. Of the first 24 seeds, 4 gives the slowest low-rank
// approximations; most of the polar factors are refused as singular to working precision, and 5
// gives the slowest of those answered.
std::string mixed_scales(std::uint32_t seed) {
  std::mt19937 g(seed);
  return qv::bench::square_matrix_text(kSize, [&g](int, int) {
    const int d = static_cast<int>(g() % 19) - 9;
    const int t = static_cast<int>(g() % 10);
    const int e = static_cast<int>(g() % 601) - 300;
    return std::to_string(d) + "." + std::to_string(t) + "e" + std::to_string(e);
  });
}

void BM_MixedScalesLowRank(benchmark::State& state, int k) {
  run(state, "low_rank_approximation", R"({"A": ")" + mixed_scales(4) + R"(", "k": )" + std::to_string(k) + "}");
}

void BM_MixedScalesPolar(benchmark::State& state) { run(state, "polar_decomposition", matrix_input(mixed_scales(5))); }

// The matrix of the ten rows given, each a text of entries.
std::string rows_text(const char* const (&rows)[kSize]) {
  std::string A = "[";
  for (const char* row : rows) A += std::string(A.size() > 1 ? ", [" : "[") + row + "]";
  return A + "]";
}

// The slowest QR of 40 generated 10 x 10s of small integers, some times 1e-300 and some times
// 1e300: the exact route, Gram-Schmidt on integers over one denominator, and its check by the
// determinantal form.
void BM_MixedSmallIntegersQr(benchmark::State& state) {
  static const char* const kRows[] = {
      "-4e300, 9e300, -1, -8, 2e300, 8e-300, 6, 2, -3e300, 7",
      "9e300, 2e-300, -7e300, -6e300, -7, -9e-300, 9e-300, -3, 0, -5e-300",
      "-7e-300, -9, 9e-300, 7e300, -7, 7e300, -4e-300, 7e300, 2e300, 6e-300",
      "-6, -5, -3e-300, 6e-300, 8e300, -7e-300, 0, 1e-300, -1e-300, 8e-300",
      "4e-300, 6e300, 9e300, 1e-300, -7e300, -4e-300, -6e-300, 0, -9, -8e-300",
      "-4e300, 7e300, -7e-300, 2e-300, -3, -2, 2, -2, 3e-300, -2",
      "-8e300, 2e300, 1e300, 2, -2, -4e-300, -5e-300, -1, 6e-300, 1e-300",
      "-2e300, -1e300, 7e300, -1e300, -9e-300, 0, -7, 7, -3e300, -8e-300",
      "8e-300, -7e300, 7e-300, 5e-300, -8, 8e-300, 2e300, 2e-300, -7, -5",
      "-2, -3, 0, 9e300, -7, -9e-300, 6e-300, 3e-300, 4e-300, -5e-300"};
  run(state, "qr_decomposition", matrix_input(rows_text(kRows)));
}

// An upper triangular 10 x 10 whose entries run from 1e-296 to 1e277: sigma_1 / sigma_n near
// 2^3700, the polar iteration's first iterates at their longest; its factor P is refused in the
// end as singular to working precision, after the whole iteration.
void BM_TriangularMixedScalesPolar(benchmark::State& state) {
  static const char* const kRows[] = {
      "8e240, 1e277, 2e50, -6e-213, -5e132, -8e213, -7e240, -5e265, 1e-128, -3e158",
      "0, 4e115, -6e-207, 9e-67, 7e187, 3e-263, -2e-59, 8e68, -8e76, -1e177",
      "0, 0, 9e-263, 3e243, -2e96, 5e267, 6e-265, -8e265, 2e25, -3e-149",
      "0, 0, 0, 1e-296, -4e-155, 5e-253, -9e89, -2e-202, -6e-101, -7e-153",
      "0, 0, 0, 0, -4e-8, 7e196, 3e273, 7e239, 5e-143, -6e-124",
      "0, 0, 0, 0, 0, 7e197, 9e243, -5e-76, 5e187, -6e150",
      "0, 0, 0, 0, 0, 0, 6e277, -1e-77, -6e-186, -4e-227",
      "0, 0, 0, 0, 0, 0, 0, -8e80, 7e-169, 6e-140",
      "0, 0, 0, 0, 0, 0, 0, 0, 3e9, -6e113",
      "0, 0, 0, 0, 0, 0, 0, 0, 0, -2e194"};
  run(state, "polar_decomposition", matrix_input(rows_text(kRows)), "INVALID_INPUT");
}

#define QV_WORKED(key, inputs) BENCHMARK_CAPTURE(BM_WorkedExample, key, #key, inputs)->Unit(benchmark::kMicrosecond)
QV_WORKED(lu_decomposition, R"({"A": "[[1, 2], [3, 4]]"})");
QV_WORKED(cholesky, R"({"A": "[[4, 2], [2, 3]]"})");
QV_WORKED(qr_decomposition, R"({"A": "[[3, 1], [4, 2]]"})");
QV_WORKED(singular_values, R"({"A": "[[3, 0], [4, 5]]"})");
QV_WORKED(matrix_norms, R"({"A": "[[1, -2], [3, 4]]"})");
QV_WORKED(condition_number, R"({"A": "[[2, 0], [0, 0.5]]"})");
QV_WORKED(polar_decomposition, R"({"A": "[[2, 0], [0, 3]]"})");
QV_WORKED(low_rank_approximation, R"({"A": "[[3, 0], [0, 1]]", "k": 1})");
QV_WORKED(matrix_square_root, R"({"A": "[[5, 4], [4, 5]]"})");
QV_WORKED(matrix_exponential, R"({"A": "[[0, 1], [0, 0]]"})");
#undef QV_WORKED

BENCHMARK_CAPTURE(BM_General, lu_decomposition, "lu_decomposition")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PositiveDefinite, cholesky, "cholesky")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_General, qr_decomposition, "qr_decomposition")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_General, singular_values, "singular_values")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_General, matrix_norms, "matrix_norms")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_General, condition_number, "condition_number")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_General, polar_decomposition, "polar_decomposition")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowRankHalf)->Unit(benchmark::kMillisecond);
#define QV_SCALED(name, key, power) \
  BENCHMARK_CAPTURE(BM_DecimalScaled, name, key, power)->Unit(benchmark::kMillisecond)
QV_SCALED(singular_values_1, "singular_values", 0);
QV_SCALED(singular_values_1e-300, "singular_values", -300);
QV_SCALED(singular_values_1e300, "singular_values", 300);
QV_SCALED(condition_number_1, "condition_number", 0);
QV_SCALED(condition_number_1e-300, "condition_number", -300);
QV_SCALED(condition_number_1e300, "condition_number", 300);
QV_SCALED(matrix_norms_1, "matrix_norms", 0);
QV_SCALED(matrix_norms_1e-300, "matrix_norms", -300);
QV_SCALED(matrix_norms_1e300, "matrix_norms", 300);
#undef QV_SCALED
BENCHMARK_CAPTURE(BM_LowRankScaled, low_rank_approximation_1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LowRankScaled, low_rank_approximation_1e-300, -300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LowRankScaled, low_rank_approximation_1e300, 300)->Unit(benchmark::kMillisecond);
#define QV_SYMMETRIC(name, key, power) \
  BENCHMARK_CAPTURE(BM_PositiveDefiniteScaled, name, key, power)->Unit(benchmark::kMillisecond)
QV_SYMMETRIC(symmetric_eigenvalues_1, "symmetric_eigenvalues", 0);
QV_SYMMETRIC(symmetric_eigenvalues_1e-300, "symmetric_eigenvalues", -300);
QV_SYMMETRIC(symmetric_eigenvalues_1e300, "symmetric_eigenvalues", 300);
QV_SYMMETRIC(symmetric_eigenvectors_1, "symmetric_eigenvectors", 0);
QV_SYMMETRIC(symmetric_eigenvectors_1e-300, "symmetric_eigenvectors", -300);
QV_SYMMETRIC(symmetric_eigenvectors_1e300, "symmetric_eigenvectors", 300);
#undef QV_SYMMETRIC
#define QV_EXACT_ROUTE(name, k, power) \
  BENCHMARK_CAPTURE(BM_ExactRouteLowRank, name, k, power)->Unit(benchmark::kMillisecond)
QV_EXACT_ROUTE(low_rank_exact_route_k8_1, 8, 0);
QV_EXACT_ROUTE(low_rank_exact_route_k8_1e-200, 8, -200);
QV_EXACT_ROUTE(low_rank_exact_route_k8_1e200, 8, 200);
QV_EXACT_ROUTE(low_rank_exact_route_k9_1, 9, 0);
QV_EXACT_ROUTE(low_rank_exact_route_k9_1e-200, 9, -200);
QV_EXACT_ROUTE(low_rank_exact_route_k9_1e200, 9, 200);
#undef QV_EXACT_ROUTE
BENCHMARK_CAPTURE(BM_ExactRoutePolar, polar_exact_route_1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExactRoutePolar, polar_exact_route_refused_1e-200, -200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExactRoutePolar, polar_exact_route_1e200, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MixedScalesLowRank, low_rank_mixed_scales_k1, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MixedScalesLowRank, low_rank_mixed_scales_k5, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MixedScalesLowRank, low_rank_mixed_scales_k8, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MixedScalesLowRank, low_rank_mixed_scales_k9, 9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedScalesPolar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedSmallIntegersQr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangularMixedScalesPolar)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PositiveDefinite, matrix_square_root, "matrix_square_root")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_General, matrix_exponential, "matrix_exponential")->Unit(benchmark::kMillisecond);

}  // namespace
