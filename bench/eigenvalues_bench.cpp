// engine_solve_json on the installed model for the eight eigenvalue capabilities: each worked
// example, and the largest input each allows (10 x 10 matrices of 3-decimal entries; the 2 x 2
// capability's largest is its own size), a badly scaled and a graded 10 x 10 general matrix, the
// general and symmetric eigenvalues of one matrix unscaled and times 1e-300 or 1e300, the power and
// inverse iterations of one matrix unscaled, scaled by 1e-250 or 1e300 and graded, the symmetric
// eigenvectors of a graded matrix and of one whose entries 1e-300 and 1e300 lie side by side, a triangular
// matrix whose entries span 1e+-268, and the power and inverse iterations of matrices whose entries
// 1e-300 and 1e300 lie side by side, compute and check included. Where the float values stay off
// and the roots are found exactly: 10 x 10 nearly rank-deficient symmetric and near rank-one
// matrices typed with 17 digits, unscaled and times 1e-200 or 1e200 (their symmetric eigenvalues
// and eigenvectors, singular values, 2-norm and cond2), and a 10 x 10 with double eigenvalues. And
// the slowest requests of generated families of 10 x 10s mixing 1e-300 and 1e300 beside small
// integers (the symmetric eigenvectors' exact route, a power iteration answered and an inverse
// iteration refused), and the symmetric eigenvectors of one matrix times 1e-250 and 1e250.
#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "lib/model.hpp"
#include "lib/solve_json.hpp"

namespace {

constexpr int kSize = 10;

using Matrix = std::vector<std::vector<std::int64_t>>;  // entries in thousandths

// Entries in [-9.999, 9.999] with three decimals, from raw mt19937 words so that every build gets the
// same matrix.
Matrix random_thousandths(std::uint32_t seed) {
  std::mt19937 generator(seed);
  Matrix m(kSize, std::vector<std::int64_t>(kSize));
  for (auto& row : m)
    for (auto& x : row) x = static_cast<std::int64_t>(generator() % 19999u) - 9999;
  return m;
}

// (M + M^T) / 2 rounded to thousandths towards zero, plus `shift` on the diagonal.
Matrix symmetric_from(const Matrix& m, std::int64_t shift) {
  Matrix s = m;
  for (int i = 0; i < kSize; ++i)
    for (int j = 0; j < kSize; ++j) s[i][j] = (m[i][j] + m[j][i]) / 2 + (i == j ? shift : 0);
  return s;
}

std::string decimal_text(std::int64_t thousandths) {
  const std::int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
  const std::string fraction = std::to_string(magnitude % 1000);
  std::string text = thousandths < 0 ? "-" : "";
  text += std::to_string(magnitude / 1000);
  text += '.';
  text.append(3 - fraction.size(), '0');
  return text + fraction;
}

std::string matrix_text(const Matrix& m) {
  std::string text = "[";
  for (std::size_t i = 0; i < m.size(); ++i) {
    text += i == 0 ? "[" : ", [";
    for (std::size_t j = 0; j < m[i].size(); ++j) text += (j ? ", " : "") + decimal_text(m[i][j]);
    text += "]";
  }
  return text + "]";
}

// The 10 x 10 second-difference matrix (2 on the diagonal, -1 beside it): symmetric positive
// definite, eigenvalues 2 - 2 cos(k pi / 11), the two largest only 6% apart, so power iteration
// needs hundreds of steps.
Matrix second_difference() {
  Matrix m(kSize, std::vector<std::int64_t>(kSize, 0));
  for (int i = 0; i < kSize; ++i) {
    m[i][i] = 2000;
    if (i > 0) m[i][i - 1] = m[i - 1][i] = -1000;
  }
  return m;
}

// A matrix of positive entries: its dominant eigenvalue is real and simple (Perron).
Matrix positive_entries(std::uint32_t seed) {
  Matrix m = random_thousandths(seed);
  for (auto& row : m)
    for (auto& x : row) x = (x < 0 ? -x : x) + 1;
  return m;
}

// x with 17 significant digits, its decimal exponent moved by `shift`: the matrix typed as a whole
// times 10^shift.
std::string seventeen_digits(double x, int shift) {
  char text[40];
  std::snprintf(text, sizeof text, "%.16e", x);
  std::string mantissa(text);
  const std::size_t e = mantissa.find('e');
  const int exponent = std::stoi(mantissa.substr(e + 1)) + shift;
  return mantissa.substr(0, e) + "e" + std::to_string(exponent);
}

// A 10 x 10 sum of `rank` terms lambda u v^T (u = v for a symmetric one) of entries in [-1, 1] from
// raw mt19937 words, rounded to 17 digits: its smallest values lie near 1e-16 of its largest, set by
// the rounding, and the float methods leave them far off.
std::string nearly_deficient_text(std::uint32_t seed, int rank, bool symmetric, int shift) {
  std::mt19937 generator(seed);
  const auto uniform = [&generator] { return static_cast<double>(generator()) / 2147483648.0 - 1.0; };
  std::vector<std::vector<double>> m(kSize, std::vector<double>(kSize, 0.0));
  for (int t = 0; t < rank; ++t) {
    std::vector<double> u(kSize), v(kSize);
    for (auto& x : u) x = uniform();
    for (auto& x : v) x = symmetric ? 0.0 : uniform();
    if (symmetric) v = u;
    const double lambda = 4.0 * uniform();
    for (int i = 0; i < kSize; ++i)
      for (int j = 0; j < kSize; ++j) m[i][j] += lambda * u[i] * v[j];
  }
  if (symmetric)
    for (int i = 0; i < kSize; ++i)
      for (int j = 0; j < i; ++j) m[i][j] = m[j][i];
  std::string text = "[";
  for (int i = 0; i < kSize; ++i) {
    text += i == 0 ? "[" : ", [";
    for (int j = 0; j < kSize; ++j) text += (j ? ", " : "") + seventeen_digits(m[i][j], shift);
    text += "]";
  }
  return text + "]";
}

// Two copies of the 5 x 5 path with off-diagonal 4: each eigenvalue 8 cos(k pi / 6) twice.
std::string double_eigenvalues_text() {
  std::string text = "[";
  for (int i = 0; i < kSize; ++i) {
    text += i == 0 ? "[" : ", [";
    for (int j = 0; j < kSize; ++j) {
      const bool linked = i / 5 == j / 5 && (i - j == 1 || j - i == 1);
      text += std::string(j ? ", " : "") + (linked ? "4" : "0");
    }
    text += "]";
  }
  return text + "]";
}

// The request timed where its first answer has the outcome expected, else skipped with that answer.
void solve_expecting(benchmark::State& state, const std::string& key, const std::string& matrix,
                     const std::string& outcome) {
  const qv::la::Model& model = qv::la::la_get_model();
  const std::string request = R"({"key": ")" + key + R"(", "inputs": {"A": ")" + matrix + R"("}})";
  const std::string first = qv::la::engine_solve_json(model, request);
  if (first.find('"' + outcome + '"') == std::string::npos) {
    state.SkipWithError(first.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv::la::engine_solve_json(model, request));
}

void solve(benchmark::State& state, const std::string& key, const std::string& matrix) {
  solve_expecting(state, key, matrix, "SOLVED");
}

// The longest accepted run: diag(1, 0.99999, 0.5, ..., 0.5). The first two start vectors use up their
// 20000 steps each without settling and are rejected; the third, the first unit vector, is accepted.
std::string slowest_power_iteration() {
  std::string text = "[";
  for (int i = 0; i < kSize; ++i) {
    text += i == 0 ? "[" : ", [";
    for (int j = 0; j < kSize; ++j) text += std::string(j ? ", " : "") + (i != j ? "0" : i == 0 ? "1" : i == 1 ? "0.99999" : "0.5");
    text += "]";
  }
  return text + "]";
}

// D M D^-1 for D = diag(10^(30 i - 135)): the same spectrum as M with its rows and columns spread
// from 10^-135 to 10^135 around it, so the balancing before the QR has its largest work to do.
std::string badly_scaled_text(const Matrix& m) {
  std::string text = "[";
  for (int i = 0; i < kSize; ++i) {
    text += i == 0 ? "[" : ", [";
    for (int j = 0; j < kSize; ++j) text += (j ? ", " : "") + decimal_text(m[i][j]) + "e" + std::to_string(30 * (i - j));
    text += "]";
  }
  return text + "]";
}

// The matrix with every entry times 10^exponent (0 stays 0): the same problem at another scale, which
// should cost about as much.
std::string scaled_text(const Matrix& m, int exponent) {
  std::string text = "[";
  for (int i = 0; i < kSize; ++i) {
    text += i == 0 ? "[" : ", [";
    for (int j = 0; j < kSize; ++j) {
      text += j ? ", " : "";
      text += m[i][j] == 0 ? "0" : decimal_text(m[i][j]) + "e" + std::to_string(exponent);
    }
    text += "]";
  }
  return text + "]";
}

// Five 2 x 2 blocks [[k, b], [b, k]] for k = 1 .. 5 down the diagonal, coupled by a 1e-3 band above
// it: five pairs of eigenvalues each 2b apart, far closer than a unit in their last place for b = 1e-20.
std::string clustered_text(const char* b) {
  std::string text = "[";
  for (int i = 0; i < kSize; ++i) {
    text += i == 0 ? "[" : ", [";
    for (int j = 0; j < kSize; ++j) {
      std::string entry = "0";
      if (i == j) entry = std::to_string(i / 2 + 1);
      else if (i / 2 == j / 2) entry = b;
      else if (j == i + 2) entry = "0.001";
      text += (j ? ", " : "") + entry;
    }
    text += "]";
  }
  return text + "]";
}

// D M D for D = diag(10^(-15 i)) of a matrix of positive entries: symmetric-like grading from 1 down
// to 1e-270, whose small eigenvalues are owed their own digits.
std::string graded_text(const Matrix& m) {
  std::string text = "[";
  for (int i = 0; i < kSize; ++i) {
    text += i == 0 ? "[" : ", [";
    for (int j = 0; j < kSize; ++j) text += (j ? ", " : "") + decimal_text(m[i][j]) + "e" + std::to_string(-15 * (i + j));
    text += "]";
  }
  return text + "]";
}

// The matrix with each entry times 1e-300, 1 or 1e300, as the mt19937 word drawn for it falls (0
// stays 0): entries far below and far above the others side by side, whose exact characteristic
// polynomial has coefficients of thousands of digits.
std::string mixed_text(const Matrix& m, std::uint32_t seed) {
  std::mt19937 generator(seed);
  const char* scales[] = {"e-300", "", "e300"};
  std::string text = "[";
  for (int i = 0; i < kSize; ++i) {
    text += i == 0 ? "[" : ", [";
    for (int j = 0; j < kSize; ++j) {
      const char* scale = scales[generator() % 3u];
      text += j ? ", " : "";
      text += m[i][j] == 0 ? "0" : decimal_text(m[i][j]) + scale;
    }
    text += "]";
  }
  return text + "]";
}

// mixed_text's scales drawn for the upper triangle and mirrored, for the symmetric capabilities.
std::string mixed_symmetric_text(const Matrix& m, std::uint32_t seed) {
  std::mt19937 generator(seed);
  const char* scales[] = {"e-300", "", "e300"};
  std::vector<std::vector<std::string>> entries(kSize, std::vector<std::string>(kSize));
  for (int i = 0; i < kSize; ++i)
    for (int j = i; j < kSize; ++j) {
      const char* scale = scales[generator() % 3u];
      entries[i][j] = entries[j][i] = m[i][j] == 0 ? "0" : decimal_text(m[i][j]) + scale;
    }
  std::string text = "[";
  for (int i = 0; i < kSize; ++i) {
    text += i == 0 ? "[" : ", [";
    for (int j = 0; j < kSize; ++j) text += (j ? ", " : "") + entries[i][j];
    text += "]";
  }
  return text + "]";
}

// The matrix of the rows given, each a text of entries.
std::string rows_text(std::initializer_list<const char*> rows) {
  std::string text = "[";
  for (const char* row : rows) text += std::string(text.size() > 1 ? ", [" : "[") + row + "]";
  return text + "]";
}

// Requests whose answer is a refusal: the refusal is what is timed.
void solve_refused(benchmark::State& state, const std::string& key, const std::string& matrix) {
  solve_expecting(state, key, matrix, "INVALID_INPUT");
}

// The slowest of 70 symmetric 10 x 10s of small integers, some times 1e-300 and some times 1e300
// (a generated family): its eigenvalues lie too close for the rotations' eigenvectors, which the
// exact eigenpairs replace, one root sharpened and one shifted matrix factored exactly per pair.
const std::string kExactRouteEigenvectors = rows_text({
    "7e300, -7e-300, -2e-300, -7e300, 7, -4e300, 9e-300, 0, 5e300, 6",
    "-7e-300, -8, -5, -9, 9, 8e-300, 0, -8, 3, -9e-300",
    "-2e-300, -5, -2, 6e-300, 5e-300, -4e300, -9, 0, 1e300, 8e300",
    "-7e300, -9, 6e-300, 6e300, 1, 2, 9, 4, -1e300, 6",
    "7, 9, 5e-300, 1, -4, 7e300, -4e300, -2, -4e300, 0",
    "-4e300, 8e-300, -4e300, 2, 7e300, -9e300, 6e-300, 6, -9, 3e300",
    "9e-300, 0, -9, 9, -4e300, 6e-300, 6, -8e-300, 1, 6e-300",
    "0, -8, 0, 4, -2, 6, -8e-300, -5e-300, -1, -8e-300",
    "5e300, 3, 1e300, -1e300, -4e300, -9, 1, -1, -1e-300, -2",
    "6, -9e-300, 8e300, 6, 0, 3e300, 6e-300, -8e-300, -2, -8e300",
});

// The slowest answered power iteration and the slowest refused inverse iteration of 240 general
// 10 x 10s of small integers, some times 1e-300 and some times 1e300: their time goes to the exact
// root counts inside circles (Schur-Cohn, on a polynomial of thousands of digits) and the Sturm
// sequence of the real-root count.
const std::string kMixedPowerIteration = rows_text({
    "7, 6e300, -8e-300, -9, 4e-300, 8e300, -6e-300, -7, 3e300, -3e300",
    "9e-300, 6, -5e300, 3e-300, -7e-300, -4e300, -1e300, 6e-300, 4, -5e-300",
    "2, -9e-300, 2, 8e300, 8e-300, -6, 7e300, -6e-300, 9e-300, -5e300",
    "-7e300, 7, 0, -2e-300, 9, 5e-300, -3e300, 5e-300, 8e-300, 5e-300",
    "-6e300, -5e-300, 9e300, -4, -6, -9e-300, -5e-300, 3e-300, 0, -9",
    "-6, 0, -8, 4, -7e-300, -1e300, -6e300, 4, 6e-300, 8e-300",
    "9e300, -6, 0, -1e-300, 2e-300, 4, 3, 4, 5e-300, -8",
    "7e-300, -4e300, 3e300, 1, -2e300, -6e300, 2e-300, 1, 6e-300, 7e300",
    "7, -9, 4e300, -6e-300, 9, -2, 2, -3e300, 9e-300, 1e-300",
    "6e-300, 7, -8e-300, -3, 9, 4e300, 2, -7, 9e300, -6e-300",
});
const std::string kMixedInverseIterationRefused = rows_text({
    "4e-300, 9e-300, 1, 6e300, 1, 7e-300, -1, 3, -7, -3e-300",
    "3e300, -5, -8e-300, 5e300, 6e300, 3, -3e-300, -3e-300, -9e300, -1e-300",
    "3, -2e300, -8e-300, -4e300, 1e300, 6e300, 5e-300, -7e-300, -6, 8",
    "-5e-300, 2e-300, 7e-300, 0, -7e-300, 8, 3e-300, 0, -2, 3e-300",
    "-7e-300, 2e300, 4, 5e-300, -3e300, 0, 4e-300, 8e-300, 2e-300, -4e300",
    "-5, 6, -1e300, -9e300, -4e-300, 0, 8e-300, 6e300, 6e300, -7e300",
    "-2, 0, -2e-300, -9e300, -8e300, 1e300, 5e300, 0, 5e300, 5",
    "-5, 2e300, 1e-300, 4e-300, -5e300, -4, 2e-300, 9, -7e-300, 3e300",
    "-4, 2, -4, -9e300, -9e300, -7, -6e-300, -4e300, 6e300, 9e-300",
    "-6e-300, 6e300, -2e300, 0, 3e300, -2, -2, 2e-300, 1e300, 7",
});

const Matrix kGeneral = random_thousandths(20240611u);
const Matrix kSymmetric = symmetric_from(random_thousandths(20240612u), 0);
const Matrix kDefinite = symmetric_from(random_thousandths(20240613u), 60000);

BENCHMARK_CAPTURE(solve, general_eigenvalues_example, "general_eigenvalues", "[[1, 2, 0], [0, 3, 0], [2, -4, 2]]");
BENCHMARK_CAPTURE(solve, general_eigenvalues_10x10, "general_eigenvalues", matrix_text(kGeneral));
BENCHMARK_CAPTURE(solve, general_eigenvalues_10x10_badly_scaled, "general_eigenvalues", badly_scaled_text(kGeneral));
BENCHMARK_CAPTURE(solve, general_eigenvalues_10x10_times_1e-300, "general_eigenvalues", scaled_text(kGeneral, -300));
BENCHMARK_CAPTURE(solve, general_eigenvalues_10x10_times_1e300, "general_eigenvalues", scaled_text(kGeneral, 300));
BENCHMARK_CAPTURE(solve, general_eigenvalues_10x10_pairs_1e-20_apart, "general_eigenvalues", clustered_text("1e-20"));
BENCHMARK_CAPTURE(solve, general_eigenvalues_10x10_pairs_1e-200_apart, "general_eigenvalues", clustered_text("1e-200"));
BENCHMARK_CAPTURE(solve, general_eigenvalues_10x10_graded, "general_eigenvalues", graded_text(kGeneral));
BENCHMARK_CAPTURE(solve, symmetric_eigenvalues_example, "symmetric_eigenvalues", "[[2, 1, 0], [1, 2, 1], [0, 1, 2]]");
BENCHMARK_CAPTURE(solve, symmetric_eigenvalues_10x10, "symmetric_eigenvalues", matrix_text(kSymmetric));
BENCHMARK_CAPTURE(solve, symmetric_eigenvalues_10x10_times_1e-300, "symmetric_eigenvalues", scaled_text(kSymmetric, -300));
BENCHMARK_CAPTURE(solve, symmetric_eigenvalues_10x10_times_1e300, "symmetric_eigenvalues", scaled_text(kSymmetric, 300));
BENCHMARK_CAPTURE(solve, symmetric_eigenvectors_example, "symmetric_eigenvectors", "[[2, 1], [1, 2]]");
BENCHMARK_CAPTURE(solve, symmetric_eigenvectors_10x10, "symmetric_eigenvectors", matrix_text(kSymmetric));
BENCHMARK_CAPTURE(solve, symmetric_eigenvectors_10x10_graded, "symmetric_eigenvectors", graded_text(kSymmetric));
BENCHMARK_CAPTURE(solve, symmetric_eigenvectors_10x10_1e-300_beside_1e300, "symmetric_eigenvectors",
                  mixed_symmetric_text(kSymmetric, 20240662u));
BENCHMARK_CAPTURE(solve, power_iteration_example, "power_iteration", "[[4, 1], [2, 3]]");
BENCHMARK_CAPTURE(solve, power_iteration_10x10_positive, "power_iteration", matrix_text(positive_entries(20240614u)));
BENCHMARK_CAPTURE(solve, power_iteration_10x10_slow, "power_iteration", matrix_text(second_difference()));
BENCHMARK_CAPTURE(solve, power_iteration_10x10_three_starts, "power_iteration", slowest_power_iteration());
BENCHMARK_CAPTURE(solve, power_iteration_10x10_positive_times_1e-250, "power_iteration",
                  scaled_text(positive_entries(20240614u), -250));
BENCHMARK_CAPTURE(solve, power_iteration_10x10_positive_times_1e300, "power_iteration",
                  scaled_text(positive_entries(20240614u), 300));
BENCHMARK_CAPTURE(solve, power_iteration_10x10_graded, "power_iteration", graded_text(positive_entries(20240614u)));
BENCHMARK_CAPTURE(solve, power_iteration_10x10_1e-300_beside_1e300, "power_iteration",
                  mixed_text(random_thousandths(20240632u), 20240652u));
BENCHMARK_CAPTURE(solve, power_iteration_triangular_extreme, "power_iteration", "[[-1e-225, 2e268], [0, 3e-137]]");
BENCHMARK_CAPTURE(solve, inverse_iteration_example, "inverse_iteration", "[[4, 1], [2, 3]]");
BENCHMARK_CAPTURE(solve, inverse_iteration_10x10, "inverse_iteration", matrix_text(second_difference()));
BENCHMARK_CAPTURE(solve, inverse_iteration_10x10_times_1e-250, "inverse_iteration",
                  scaled_text(second_difference(), -250));
BENCHMARK_CAPTURE(solve, inverse_iteration_10x10_times_1e300, "inverse_iteration",
                  scaled_text(second_difference(), 300));
BENCHMARK_CAPTURE(solve, inverse_iteration_10x10_graded, "inverse_iteration", graded_text(positive_entries(20240614u)));
BENCHMARK_CAPTURE(solve, inverse_iteration_10x10_1e-300_beside_1e300, "inverse_iteration",
                  mixed_text(random_thousandths(20240623u), 20240643u));
BENCHMARK_CAPTURE(solve, symmetric_eigenvectors_10x10_exact_route_1e-300_beside_1e300, "symmetric_eigenvectors",
                  kExactRouteEigenvectors);
BENCHMARK_CAPTURE(solve, symmetric_eigenvectors_10x10_times_1e-250, "symmetric_eigenvectors", scaled_text(kSymmetric, -250));
BENCHMARK_CAPTURE(solve, symmetric_eigenvectors_10x10_times_1e250, "symmetric_eigenvectors", scaled_text(kSymmetric, 250));
BENCHMARK_CAPTURE(solve, power_iteration_10x10_slowest_1e-300_beside_1e300, "power_iteration", kMixedPowerIteration);
BENCHMARK_CAPTURE(solve_refused, inverse_iteration_10x10_refused_1e-300_beside_1e300, "inverse_iteration",
                  kMixedInverseIterationRefused);
BENCHMARK_CAPTURE(solve, positive_definiteness_example, "positive_definiteness", "[[2, -1], [-1, 2]]");
BENCHMARK_CAPTURE(solve, positive_definiteness_10x10, "positive_definiteness", matrix_text(kDefinite));
BENCHMARK_CAPTURE(solve, eigenvalues_2x2_example, "eigenvalues_2x2", "[[2, 1], [1, 2]]");
BENCHMARK_CAPTURE(solve, eigenvalues_2x2_complex, "eigenvalues_2x2", "[[1.234, -5.678], [9.012, 3.456]]");
BENCHMARK_CAPTURE(solve, characteristic_polynomial_example, "characteristic_polynomial", "[[2, 1], [1, 2]]");
BENCHMARK_CAPTURE(solve, characteristic_polynomial_10x10, "characteristic_polynomial", matrix_text(kGeneral));
#define QV_NEARLY_DEFICIENT(name, key, rank, symmetric)                                                           \
  BENCHMARK_CAPTURE(solve, name, key, nearly_deficient_text(55u, rank, symmetric, 0));                            \
  BENCHMARK_CAPTURE(solve, name##_times_1e-200, key, nearly_deficient_text(55u, rank, symmetric, -200));          \
  BENCHMARK_CAPTURE(solve, name##_times_1e200, key, nearly_deficient_text(55u, rank, symmetric, 200))
QV_NEARLY_DEFICIENT(symmetric_eigenvalues_10x10_rank_3, "symmetric_eigenvalues", 3, true);
QV_NEARLY_DEFICIENT(symmetric_eigenvalues_10x10_rank_9, "symmetric_eigenvalues", 9, true);
QV_NEARLY_DEFICIENT(singular_values_10x10_near_rank_1, "singular_values", 1, false);
QV_NEARLY_DEFICIENT(matrix_norms_10x10_near_rank_1, "matrix_norms", 1, false);
QV_NEARLY_DEFICIENT(condition_number_10x10_near_rank_1, "condition_number", 1, false);
QV_NEARLY_DEFICIENT(condition_number_10x10_near_rank_5, "condition_number", 5, false);
BENCHMARK_CAPTURE(solve, symmetric_eigenvalues_10x10_double_eigenvalues, "symmetric_eigenvalues",
                  double_eigenvalues_text());


}  // namespace
