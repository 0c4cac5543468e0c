// engine_solve_json (compute and check) for every capability at the largest input it accepts, with
// entries of 15 significant decimal digits: the worst case a user can type, and the figure that the
// desktop's time budget has to hold for. Each case is one row of a table: the capability's key, a
// generator for its inputs (deterministic: its own fixed seed) and a note on the size and the shape
// that makes the input valid. After the runs a summary lists the time of each request, the slowest,
// and flags those above the figure budget (250 ms) and the splines above 100 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "lib/model.hpp"
#include "lib/solve_json.hpp"
#include "platform/process_memory.hpp"

namespace {

// Decimal text with 15 significant digits, from raw mt19937_64 words so that every build times the
// same inputs.
class Digits {
 public:
  explicit Digits(std::uint64_t seed) : generator_(seed) {}

  std::string digits(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += static_cast<char>('0' + generator_() % 10);
    return text;
  }
  char nonzero() { return static_cast<char>('1' + generator_() % 9); }
  bool coin() { return generator_() % 2 == 0; }

  // 15 significant digits of magnitude in [10^(place - 1), 10^place): place 1 gives [1, 10), place 0
  // [0.1, 1), place -1 [0.01, 0.1).
  std::string magnitude(int place) {
    if (place <= 0) return "0." + std::string(-place, '0') + nonzero() + digits(14);
    const std::string head = nonzero() + digits(place - 1);
    return place >= 15 ? head + digits(15 - place) : head + "." + digits(15 - place);
  }
  std::string signed_magnitude(int place) { return (coin() ? "-" : "") + magnitude(place); }

  // The integer part given, the rest of the 15 digits after the point: a value in [whole, whole + 1).
  std::string above(std::int64_t whole) {
    const std::string head = std::to_string(whole);
    return head + "." + digits(15 - static_cast<int>(head.size()));
  }

 private:
  std::mt19937_64 generator_;
};

using Entry = std::function<std::string(int, int)>;

std::string matrix(int rows, int cols, const Entry& entry) {
  std::string text = "\"[";
  for (int i = 0; i < rows; ++i) {
    text += i == 0 ? "[" : ", [";
    for (int j = 0; j < cols; ++j) text += (j ? ", " : "") + entry(i, j);
    text += "]";
  }
  return text + "]\"";
}

std::string list(const std::vector<std::string>& entries) {
  std::string text = "\"";
  for (std::size_t k = 0; k < entries.size(); ++k) text += (k ? ", " : "") + entries[k];
  return text + "\"";
}

std::string quoted(const std::string& number) { return "\"" + number + "\""; }

std::vector<std::string> signed_values(Digits& d, std::size_t n, int place = 1) {
  std::vector<std::string> v(n);
  for (auto& e : v) e = d.signed_magnitude(place);
  return v;
}

std::string general(Digits& d, int rows, int cols) {
  return matrix(rows, cols, [&](int, int) { return d.signed_magnitude(1); });
}

std::string symmetric(Digits& d, int n) {
  std::vector<std::vector<std::string>> a(n, std::vector<std::string>(n));
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) a[i][j] = a[j][i] = d.signed_magnitude(1);
  return matrix(n, n, [&](int i, int j) { return a[i][j]; });
}

// Symmetric, off-diagonal entries below 0.1 and diagonals 1.x, 20.x, 30.x, ..., 1000.x: the
// Gershgorin discs (radius below 0.9) are disjoint and positive, so the matrix is positive definite,
// strictly diagonally dominant and has distinct real eigenvalues with a clear largest and smallest.
std::string spread_spd(Digits& d, int n) {
  std::vector<std::vector<std::string>> a(n, std::vector<std::string>(n));
  for (int i = 0; i < n; ++i) {
    a[i][i] = d.above(i == 0 ? 1 : i == n - 1 ? 1000 : 10 * (i + 1));
    for (int j = i + 1; j < n; ++j) a[i][j] = a[j][i] = d.signed_magnitude(-1);
  }
  return matrix(n, n, [&](int i, int j) { return a[i][j]; });
}

// n strictly increasing values from `start`, steps in [0.2, 1.1), 15 significant digits: 60 of them
// reach past 12.8, so 10.12... lies within every table of 60.
std::vector<std::string> increasing(Digits& d, std::size_t n, std::int64_t start = 1) {
  std::vector<std::string> x;
  std::int64_t at = start * 100'000'000'000'000;  // units of 1e-14
  for (std::size_t k = 0; k < n; ++k) {
    // Cut to 15 significant digits: a cut below 1e-11 keeps steps of at least 0.2 increasing.
    const std::string text = std::to_string(at);
    const std::size_t whole = text.size() - 14;
    x.push_back(text.substr(0, whole) + "." + text.substr(whole, 15 - whole));
    at += std::stoll(d.magnitude(0).substr(2, 14)) + 10'000'000'000'000;
  }
  return x;
}

// n equally spaced values 1.23456789012345 + k h with h = 0.00100000000000: exact decimals.
std::vector<std::string> equally_spaced(std::size_t n) {
  std::vector<std::string> x;
  for (std::size_t k = 0; k < n; ++k) {
    const std::string text = std::to_string(123'456'789'012'345 + static_cast<std::int64_t>(k) * 100'000'000'000);
    x.push_back(text.substr(0, text.size() - 14) + "." + text.substr(text.size() - 14));
  }
  return x;
}

// 13 coefficients (degree 12): positive 15-digit ones in [0.1, 1) and a constant in (-10, -1], one
// sign change so one positive root, in (0, 2) since p(2) >= 0.1 * 4096 - 10; p is convex on x > 0
// so Newton from 2 falls to it monotonically.
std::string degree12(Digits& d) {
  std::vector<std::string> c;
  for (int k = 0; k < 12; ++k) c.push_back(d.magnitude(0));
  c.push_back("-" + d.magnitude(1));
  return list(c);
}

// 50 x 50 CSR arrays of a full matrix (2,500 stored values).
std::string csr_arrays(Digits& d) {
  std::vector<std::string> data = signed_values(d, 2500), indices, indptr;
  for (int i = 0; i <= 50; ++i) indptr.push_back(std::to_string(50 * i));
  for (int i = 0; i < 50; ++i)
    for (int j = 0; j < 50; ++j) indices.push_back(std::to_string(j));
  return R"("data": )" + list(data) + R"(, "indices": )" + list(indices) + R"(, "indptr": )" + list(indptr);
}

struct Case {
  std::string name;  // the capability's key, and after a slash the variant where a key has two
  std::function<std::string(Digits&)> inputs;  // the "inputs" object as JSON text
  std::string note;
};

using D = Digits&;

// clang-format off
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
    // Vectors: no limit of their own but the entry limit of every list input, 250,000; the outer
    // product takes at most 10 entries.
    {"angle_between_vectors", [](D d) { return R"({"u": )" + list(signed_values(d, 250'000)) + R"(, "v": )" + list(signed_values(d, 250'000)) + "}"; }, "2 x 250,000"},
    {"distance_between_points", [](D d) { return R"({"p": )" + list(signed_values(d, 250'000)) + R"(, "r": )" + list(signed_values(d, 250'000)) + "}"; }, "2 x 250,000"},
    {"dot_product", [](D d) { return R"({"u": )" + list(signed_values(d, 250'000)) + R"(, "v": )" + list(signed_values(d, 250'000)) + "}"; }, "2 x 250,000"},
    {"vector_addition", [](D d) { return R"({"u": )" + list(signed_values(d, 250'000)) + R"(, "v": )" + list(signed_values(d, 250'000)) + "}"; }, "2 x 250,000"},
    {"vector_subtraction", [](D d) { return R"({"u": )" + list(signed_values(d, 250'000)) + R"(, "v": )" + list(signed_values(d, 250'000)) + "}"; }, "2 x 250,000"},
    {"vector_projection", [](D d) { return R"({"u": )" + list(signed_values(d, 250'000)) + R"(, "v": )" + list(signed_values(d, 250'000)) + "}"; }, "2 x 250,000"},
    {"vector_norm", [](D d) { return R"({"v": )" + list(signed_values(d, 250'000)) + "}"; }, "250,000"},
    {"unit_vector", [](D d) { return R"({"v": )" + list(signed_values(d, 250'000)) + "}"; }, "250,000"},
    {"scalar_vector_multiplication", [](D d) { return R"({"k": )" + quoted(d.signed_magnitude(1)) + R"(, "v": )" + list(signed_values(d, 250'000)) + "}"; }, "250,000"},
    {"outer_product", [](D d) { return R"({"u": )" + list(signed_values(d, 10)) + R"(, "v": )" + list(signed_values(d, 10)) + "}"; }, "10 x 10 result"},
    {"cross_product", [](D d) { return R"({"u": )" + list(signed_values(d, 3)) + R"(, "v": )" + list(signed_values(d, 3)) + "}"; }, "3"},
    {"triple_scalar_product", [](D d) { return R"({"u": )" + list(signed_values(d, 3)) + R"(, "v": )" + list(signed_values(d, 3)) + R"(, "w": )" + list(signed_values(d, 3)) + "}"; }, "3"},
    {"parallelogram_area", [](D d) { return R"({"u": )" + list(signed_values(d, 3)) + R"(, "v": )" + list(signed_values(d, 3)) + "}"; }, "3"},
    {"rotate_vector_2d", [](D d) { return R"({"v": )" + list(signed_values(d, 2)) + R"(, "angle": )" + quoted(d.signed_magnitude(2)) + "}"; }, "2"},
    // Matrices with no limit of their own: 250,000 entries; the other products take at most 10.
    {"matrix_addition", [](D d) { return R"({"A": )" + general(d, 500, 500) + R"(, "B": )" + general(d, 500, 500) + "}"; }, "500 x 500"},
    {"matrix_subtraction", [](D d) { return R"({"A": )" + general(d, 500, 500) + R"(, "B": )" + general(d, 500, 500) + "}"; }, "500 x 500"},
    {"scalar_matrix_multiplication", [](D d) { return R"({"k": )" + quoted(d.signed_magnitude(1)) + R"(, "A": )" + general(d, 500, 500) + "}"; }, "500 x 500"},
    {"matrix_transpose", [](D d) { return R"({"A": )" + general(d, 500, 500) + "}"; }, "500 x 500"},
    {"matrix_trace", [](D d) { return R"({"A": )" + general(d, 500, 500) + "}"; }, "500 x 500"},
    {"matrix_vector_product", [](D d) { return R"({"A": )" + general(d, 10, 10) + R"(, "x": )" + list(signed_values(d, 10)) + "}"; }, "10 x 10"},
    {"minor_cofactor", [](D d) { return R"({"A": )" + general(d, 10, 10) + R"(, "i": 3, "j": 7})"; }, "10 x 10"},
    // Fixed sizes.
    {"determinant_2x2", [](D d) { return R"({"A": )" + general(d, 2, 2) + "}"; }, "2 x 2"},
    {"determinant_3x3", [](D d) { return R"({"A": )" + general(d, 3, 3) + "}"; }, "3 x 3"},
    {"eigenvalues_2x2", [](D d) { return R"({"A": )" + general(d, 2, 2) + "}"; }, "2 x 2"},
    {"solve_2x2_system", [](D d) { return R"({"A": )" + general(d, 2, 2) + R"(, "b": )" + list(signed_values(d, 2)) + "}"; }, "2 x 2"},
    {"solve_3x3_system", [](D d) { return R"({"A": )" + general(d, 3, 3) + R"(, "b": )" + list(signed_values(d, 3)) + "}"; }, "3 x 3"},
    // Small limits of their own.
    {"adjugate", [](D d) { return R"({"A": )" + general(d, 7, 7) + "}"; }, "7 x 7"},
    {"kronecker_product", [](D d) { return R"({"A": )" + general(d, 6, 6) + R"(, "B": )" + general(d, 6, 6) + "}"; }, "6 x 6 each"},
    {"matrix_power", [](D d) { return R"({"A": )" + general(d, 6, 6) + R"(, "k": 64})"; }, "6 x 6, k = 64"},
    // Entries 1 and 1e-300: denominators of 10^300 raised to the 64th power.
    {"matrix_power/1_and_1e-300", [](D d) { return R"({"A": )" + matrix(6, 6, [&](int, int) { return std::string(d.coin() ? "1" : "1e-300"); }) + R"(, "k": 64})"; }, "6 x 6 of 1 and 1e-300, k = 64"},
    // The general matrix capabilities: 10 x 10.
    {"determinant", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"characteristic_polynomial", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"matrix_inverse", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"matrix_multiplication", [](D d) { return R"({"A": )" + general(d, 10, 10) + R"(, "B": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"matrix_norms", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"matrix_rank", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"rref", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"column_space", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"null_space", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"linear_independence", [](D d) { return R"({"vectors": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"gram_schmidt", [](D d) { return R"({"vectors": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"change_of_basis", [](D d) { return R"({"basis": )" + general(d, 10, 10) + R"(, "v": )" + list(signed_values(d, 10)) + "}"; }, "10 x 10"},
    {"linear_system_classification", [](D d) { return R"({"A": )" + general(d, 10, 10) + R"(, "b": )" + list(signed_values(d, 10)) + "}"; }, "10 x 10"},
    {"solve_linear_system", [](D d) { return R"({"A": )" + general(d, 10, 10) + R"(, "b": )" + list(signed_values(d, 10)) + "}"; }, "10 x 10"},
    {"least_squares_solution", [](D d) { return R"({"A": )" + general(d, 10, 10) + R"(, "b": )" + list(signed_values(d, 10)) + "}"; }, "10 x 10"},
    {"lu_decomposition", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"qr_decomposition", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"projection_matrix", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"pseudoinverse", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"singular_values", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"low_rank_approximation", [](D d) { return R"({"A": )" + general(d, 10, 10) + R"(, "k": 5})"; }, "10 x 10, k = 5"},
    {"polar_decomposition", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"condition_number", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10"},
    {"general_eigenvalues", [](D d) { return R"({"A": )" + general(d, 10, 10) + "}"; }, "10 x 10, complex pairs"},
    {"matrix_exponential", [](D d) { return R"({"A": )" + matrix(10, 10, [&](int, int) { return d.signed_magnitude(0); }) + "}"; }, "10 x 10, |A|_1 < 10"},
    {"symmetric_eigenvalues", [](D d) { return R"({"A": )" + symmetric(d, 10) + "}"; }, "10 x 10 symmetric"},
    {"symmetric_eigenvectors", [](D d) { return R"({"A": )" + symmetric(d, 10) + "}"; }, "10 x 10 symmetric"},
    {"positive_definiteness", [](D d) { return R"({"A": )" + spread_spd(d, 10) + "}"; }, "10 x 10 SPD"},
    {"cholesky", [](D d) { return R"({"A": )" + spread_spd(d, 10) + "}"; }, "10 x 10 SPD"},
    {"matrix_square_root", [](D d) { return R"({"A": )" + spread_spd(d, 10) + "}"; }, "10 x 10 SPD"},
    {"power_iteration", [](D d) { return R"({"A": )" + spread_spd(d, 10) + "}"; }, "10 x 10, dominant 1000"},
    {"inverse_iteration", [](D d) { return R"({"A": )" + spread_spd(d, 10) + "}"; }, "10 x 10, smallest 1"},
    {"conjugate_gradient", [](D d) { return R"({"A": )" + spread_spd(d, 10) + R"(, "b": )" + list(signed_values(d, 10)) + "}"; }, "10 x 10 SPD"},
    {"gauss_seidel", [](D d) { return R"({"A": )" + spread_spd(d, 10) + R"(, "b": )" + list(signed_values(d, 10)) + "}"; }, "10 x 10 dominant"},
    {"jacobi_iteration", [](D d) { return R"({"A": )" + spread_spd(d, 10) + R"(, "b": )" + list(signed_values(d, 10)) + "}"; }, "10 x 10 dominant"},
    // Sparse: 50 x 50, every entry stored.
    {"csr_format", [](D d) { return R"({"A": )" + general(d, 50, 50) + "}"; }, "50 x 50 full"},
    {"csc_format", [](D d) { return R"({"A": )" + general(d, 50, 50) + "}"; }, "50 x 50 full"},
    {"csr_to_dense", [](D d) { return "{" + csr_arrays(d) + R"(, "ncols": 50})"; }, "50 x 50, 2,500 stored"},
    {"sparse_matvec", [](D d) { const std::string a = csr_arrays(d); return "{" + a + R"(, "x": )" + list(signed_values(d, 50)) + "}"; }, "50 x 50, 2,500 stored"},
    // Differential equations and banded systems.
    {"tridiagonal_solve", [](D d) {
       return R"({"sub": )" + list(signed_values(d, 199, -1)) + R"(, "diag": )" + list(signed_values(d, 200, 1)) +
              R"(, "sup": )" + list(signed_values(d, 199, -1)) + R"(, "d": )" + list(signed_values(d, 200)) + "}"; }, "n = 200, |diag| >= 1 > 0.2 > |sub| + |sup|"},
    {"poisson_1d", [](D d) { return R"({"f": )" + list(signed_values(d, 200)) + R"(, "L": )" + quoted(d.magnitude(1)) + "}"; }, "200 points"},
    {"poisson_2d", [](D d) { return R"({"f": )" + general(d, 12, 12) + R"(, "h": )" + quoted(d.magnitude(-1)) + "}"; }, "12 x 12 grid"},
    // Polynomials, roots and quadrature: degree 12.
    {"polynomial_evaluation", [](D d) { const std::string c = degree12(d); return R"({"coefficients": )" + c + R"(, "x": )" + quoted(d.signed_magnitude(1)) + "}"; }, "degree 12"},
    {"newton_root", [](D d) { return R"({"coefficients": )" + degree12(d) + R"(, "x0": 2})"; }, "degree 12, from 2"},
    {"secant_root", [](D d) { return R"({"coefficients": )" + degree12(d) + R"(, "x0": 1.5, "x1": 2})"; }, "degree 12, from 1.5 and 2"},
    {"bisection_root", [](D d) { return R"({"coefficients": )" + degree12(d) + R"(, "a": 0, "b": 2})"; }, "degree 12 on [0, 2]"},
    {"gauss_legendre_rule", [](D) { return std::string(R"({"n": 40})"); }, "n = 40"},
    {"gauss_legendre_integral", [](D d) { const std::string c = degree12(d); return R"({"coefficients": )" + c + R"(, "a": )" + quoted("-" + d.magnitude(1)) + R"(, "b": )" + quoted(d.magnitude(1)) + R"(, "n": 40})"; }, "degree 12, n = 40"},
    {"midpoint_rule", [](D d) { const std::string c = degree12(d); return R"({"coefficients": )" + c + R"(, "a": )" + quoted("-" + d.magnitude(1)) + R"(, "b": )" + quoted(d.magnitude(1)) + R"(, "n": 1000})"; }, "degree 12, n = 1000"},
    {"trapezoid_rule", [](D d) { const auto x = increasing(d, 60); return R"({"x": )" + list(x) + R"(, "y": )" + list(signed_values(d, 60)) + "}"; }, "60 points"},
    {"simpson_rule", [](D d) { return R"({"x": )" + list(equally_spaced(59)) + R"(, "y": )" + list(signed_values(d, 59)) + "}"; }, "59 points (odd, at most 60)"},
    {"numerical_derivative", [](D d) { const auto y = signed_values(d, 200); return R"({"y": )" + list(y) + R"(, "h": )" + quoted(d.magnitude(-1)) + "}"; }, "200 samples"},
    // Interpolation and fitting.
    {"linear_interpolation", [](D d) { const auto x = increasing(d, 60); return R"({"x": )" + list(x) + R"(, "y": )" + list(signed_values(d, 60)) + R"(, "at": "10.1234567890123"})"; }, "60 points"},
    {"lagrange_interpolation", [](D d) { const auto x = increasing(d, 60); return R"({"x": )" + list(x) + R"(, "y": )" + list(signed_values(d, 60)) + R"(, "at": "10.1234567890123"})"; }, "60 points"},
    {"newton_divided_differences", [](D d) { const auto x = increasing(d, 60); return R"({"x": )" + list(x) + R"(, "y": )" + list(signed_values(d, 60)) + "}"; }, "60 points"},
    {"interpolating_polynomial", [](D d) { const auto x = increasing(d, 15); return R"({"x": )" + list(x) + R"(, "y": )" + list(signed_values(d, 15)) + "}"; }, "15 points"},
    {"natural_cubic_spline", [](D d) { const auto x = increasing(d, 60); return R"({"x": )" + list(x) + R"(, "y": )" + list(signed_values(d, 60)) + R"(, "at": "10.1234567890123"})"; }, "60 knots"},
    {"clamped_cubic_spline", [](D d) {
       const auto x = increasing(d, 60); const auto y = signed_values(d, 60);
       return R"({"x": )" + list(x) + R"(, "y": )" + list(y) + R"(, "slope_start": )" + quoted(d.signed_magnitude(1)) +
              R"(, "slope_end": )" + quoted(d.signed_magnitude(1)) + R"(, "at": "10.1234567890123"})"; }, "60 knots"},
    {"least_squares_line", [](D d) { const auto x = increasing(d, 1000); return R"({"x": )" + list(x) + R"(, "y": )" + list(signed_values(d, 1000)) + "}"; }, "1,000 points"},
    {"least_squares_polynomial", [](D d) { const auto x = increasing(d, 200); return R"({"x": )" + list(x) + R"(, "y": )" + list(signed_values(d, 200)) + R"(, "degree": 8})"; }, "200 points, degree 8"},
  };
  return table;
}
// clang-format on

struct Timing {
  std::string name;
  std::string note;
  double ms = 0;      // real time per request
  double cpu_ms = 0;  // this thread's CPU time per request: on a loaded machine the steadier figure
  bool ran = false;  // a filter may leave it out
  bool solved = false;
};

std::vector<Timing>& timings() {
  static std::vector<Timing> all;
  return all;
}

// Solves once before timing: a request that does not solve would time a refusal, so it is reported
// with its Outcome text instead.
void run_case(benchmark::State& state, std::size_t index, const std::string& request) {
  const qv::la::Model& model = qv::la::la_get_model();
  const std::string first = qv::la::engine_solve_json(model, request);
  Timing& t = timings()[index];
  t.ran = true;
  if (!first.starts_with(R"({"outcome":"SOLVED")")) {
    state.SkipWithError(first.substr(0, 400).c_str());
    return;
  }
  for (auto _ : state) {
    std::string outcome = qv::la::engine_solve_json(model, request);
    benchmark::DoNotOptimize(outcome);
  }
  t.solved = true;
  state.SetLabel(t.note);
}

// Keeps each run's real time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      for (Timing& t : timings())
        if (run.benchmark_name() == "largest/" + t.name) {
          const double to_ms = benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                               benchmark::GetTimeUnitMultiplier(run.time_unit);
          t.ms = run.GetAdjustedRealTime() * to_ms;
          t.cpu_ms = run.GetAdjustedCPUTime() * to_ms;
        }
    }
  }
};

constexpr double kFigureBudgetMs = 250;
constexpr double kSplineBudgetMs = 100;

void print_summary() {
  std::vector<Timing> sorted;
  std::ranges::copy_if(timings(), std::back_inserter(sorted), [](const Timing& t) { return t.ran; });
  std::ranges::sort(sorted, [](const Timing& a, const Timing& b) { return a.ms > b.ms; });
  std::printf("\n%-30s %12s %12s  %s\n", "capability", "ms/request", "CPU ms", "input");
  for (const Timing& t : sorted) {
    const bool spline = t.name.ends_with("_spline");
    const char* flag = !t.solved                                   ? "  NOT SOLVED"
                       : t.ms > kFigureBudgetMs                    ? "  ABOVE 250 ms"
                       : spline && t.ms > kSplineBudgetMs          ? "  SPLINE ABOVE 100 ms"
                                                                   : "";
    std::printf("%-30s %12.3f %12.3f  %s%s\n", t.name.c_str(), t.ms, t.cpu_ms, t.note.c_str(), flag);
  }
  if (!sorted.empty()) std::printf("slowest: %s, %.3f ms\n", sorted.front().name.c_str(), sorted.front().ms);
}

void register_cases() {
  const std::vector<Case>& table = cases();
  for (std::size_t k = 0; k < table.size(); ++k) {
    Digits digits(0x5eed'0000u + k);
    const std::string key = table[k].name.substr(0, table[k].name.find('/'));
    const std::string request =
        R"({"key": ")" + key + R"(", "inputs": )" + table[k].inputs(digits) + R"(, "target": null})";
    timings().push_back({table[k].name, table[k].note});
    benchmark::RegisterBenchmark(("largest/" + table[k].name).c_str(), [k, request](benchmark::State& state) {
      run_case(state, k, request);
    })->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The heap as the programs that answer requests set it up.
  qv::platform::platform_keep_freed_memory();
  register_cases();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_summary();
  return 0;
}
