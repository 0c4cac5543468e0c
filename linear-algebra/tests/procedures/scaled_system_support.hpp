// Badly scaled matrices built with a known invariance (rows, columns or both scaled by powers of
// ten, D B, B D, D B D) and the exact measures that judge the float answers to them: every float is
// taken as the rational it is, so the residuals are exact, whatever their size.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/json.hpp"
#include "pack/native.hpp"
#include "py/exact.hpp"
#include "py/typed_input.hpp"

namespace qv::la::test {

using Rational = py::Rational;

// A small deterministic generator (splitmix64), the same on every platform and library.
class ScaleRandom {
 public:
  explicit ScaleRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A whole number in [lo, hi].
  int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }

 private:
  std::uint64_t state_;
};

// m 10^k as a typed decimal reads it (correctly rounded, as the input reader would have it).
inline double decimal(int m, int k) {
  const std::string text = std::to_string(m) + "e" + std::to_string(k);
  return std::strtod(text.c_str(), nullptr);
}

// n powers of ten's exponents, each in [-spread, spread].
inline std::vector<int> scale_exponents(ScaleRandom& random, std::size_t n, int spread) {
  std::vector<int> d;
  for (std::size_t i = 0; i < n; ++i) d.push_back(random.between(-spread, spread));
  return d;
}

// Strictly diagonally dominant by rows with a margin of at least 1 in every row: well conditioned.
inline std::vector<std::vector<int>> dominant_matrix(ScaleRandom& random, std::size_t n) {
  std::vector<std::vector<int>> B(n, std::vector<int>(n));
  for (std::size_t i = 0; i < n; ++i) {
    int sum = 0;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      B[i][j] = random.between(-5, 5);
      sum += B[i][j] < 0 ? -B[i][j] : B[i][j];
    }
    B[i][i] = (sum + random.between(1, 4)) * (random.between(0, 1) == 0 ? -1 : 1);
  }
  return B;
}

// M^T M + n I, M of entries in [-3, 3]: symmetric positive definite, its smallest eigenvalue >= n.
inline std::vector<std::vector<int>> definite_matrix(ScaleRandom& random, std::size_t n) {
  std::vector<std::vector<int>> M(n, std::vector<int>(n));
  for (auto& row : M)
    for (int& x : row) x = random.between(-3, 3);
  std::vector<std::vector<int>> B(n, std::vector<int>(n, 0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t k = 0; k < n; ++k) B[i][j] += M[k][i] * M[k][j];
      if (i == j) B[i][j] += static_cast<int>(n);
    }
  return B;
}

inline Rational exact(double x) { return *py::float_as_ratio(x); }

// The doubles of a JSON vector or matrix answer; nothing when an entry is no number (a null).
inline std::optional<std::vector<double>> json_vector(const json::JsonValue& v) {
  std::vector<double> out;
  for (const json::JsonValue& e : v.items()) {
    if (!e.is_number()) return std::nullopt;
    out.push_back(std::strtod(std::string(e.number_text()).c_str(), nullptr));
  }
  return out;
}

inline std::optional<std::vector<std::vector<double>>> json_matrix(const json::JsonValue& v) {
  std::vector<std::vector<double>> out;
  for (const json::JsonValue& row : v.items()) {
    auto entries = json_vector(row);
    if (!entries) return std::nullopt;
    out.push_back(std::move(*entries));
  }
  return out;
}

// The output `symbol` of a Solved answer.
inline const json::JsonValue* output_of(const pack::Solved& solved, std::string_view symbol) {
  for (const auto& [name, value] : solved.outputs)
    if (name == symbol) return &value;
  return nullptr;
}

// Whether the exact componentwise backward error max_i |b - A x|_i / (|A| |x| + |b|)_i is at most
// 1 / inverse_bound.
inline bool backward_error_within(const py::InputMatrix& A, const std::vector<double>& x, const std::vector<double>& b,
                                  std::int64_t inverse_bound) {
  if (x.size() != b.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    Rational r = exact(b[i]);
    Rational size = exact(b[i]).abs();
    for (std::size_t j = 0; j < x.size(); ++j) {
      const Rational t = exact(A[i][j]) * exact(x[j]);
      r = r - t;
      size = size + t.abs();
    }
    if (compare(r.abs() * Rational(inverse_bound), size) > 0) return false;
  }
  return true;
}

inline std::vector<std::vector<Rational>> exact_product(const std::vector<std::vector<double>>& X,
                                                        const std::vector<std::vector<double>>& Y) {
  std::vector<std::vector<Rational>> Z(X.size(), std::vector<Rational>(Y.front().size()));
  for (std::size_t i = 0; i < X.size(); ++i)
    for (std::size_t j = 0; j < Y.front().size(); ++j)
      for (std::size_t k = 0; k < Y.size(); ++k) Z[i][j] = Z[i][j] + exact(X[i][k]) * exact(Y[k][j]);
  return Z;
}

// Whether max_i |Z_ij - A_ij| <= |A_:j| / inverse_bound for every column j (squared, so exact).
inline bool columns_within(const std::vector<std::vector<Rational>>& Z, const py::InputMatrix& A,
                           std::int64_t inverse_bound) {
  const Rational k(inverse_bound);
  for (std::size_t j = 0; j < A.front().size(); ++j) {
    Rational norm_squared;
    for (const auto& row : A) norm_squared = norm_squared + exact(row[j]) * exact(row[j]);
    for (std::size_t i = 0; i < A.size(); ++i) {
      const Rational d = (Z[i][j] - exact(A[i][j])) * k;
      if (compare(d * d, norm_squared) > 0) return false;
    }
  }
  return true;
}

// Whether |Z_ij - A_ij| <= sqrt(a_ii a_jj) / inverse_bound for every entry (squared, so exact).
// With `as_read`, A's entries are their shortest digits, as the capabilities read them (a subnormal
// 4e-320 is 4 10^-320, not its float's binary value).
inline bool symmetric_within(const std::vector<std::vector<Rational>>& Z, const py::InputMatrix& A,
                             std::int64_t inverse_bound, bool as_read = false) {
  const Rational k(inverse_bound);
  for (std::size_t i = 0; i < A.size(); ++i)
    for (std::size_t j = 0; j < A.size(); ++j) {
      const Rational a = as_read ? py::rational_of_shortest_decimal(A[i][j]) : exact(A[i][j]);
      const Rational d = (Z[i][j] - a) * k;
      if (compare(d * d, exact(A[i][i]) * exact(A[j][j])) > 0) return false;
    }
  return true;
}

}  // namespace qv::la::test
