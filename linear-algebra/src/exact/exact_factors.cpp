// Exact Cholesky and QR factors rounded entry by entry (exact_factors.hpp).
#include "exact/exact_factors.hpp"

#include <gmp.h>

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "exact/exact_definiteness.hpp"
#include "exact/float_range.hpp"

namespace qv::la {

using py::Rational;

double la_nearest_square_root(const Rational& r) {
  if (r.sign() <= 0) return 0.0;
  // s = floor(sqrt(r 4^k)) with about 56 bits and one sticky bit below it for a remainder: the
  // quotient (2s + sticky) / 2^(k+1) then rounds once to the float nearest sqrt(r), at any size.
  const std::int64_t k = 55 - la_rough_binary_exponent(r) / 2;
  const Rational lifted = r * la_exact_power_of_two(2 * k);
  py::Mpz whole = lifted.floor();
  py::Mpz root, rest;
  mpz_sqrtrem(root.get(), rest.get(), whole.get());
  const bool exact = rest.sign() == 0 && lifted.is_integer();
  mpz_mul_2exp(root.get(), root.get(), 1);
  if (!exact) mpz_add_ui(root.get(), root.get(), 1);
  return (Rational::from_mpz(root.get()) * la_exact_power_of_two(-(k + 1))).to_double();
}

double la_nearest_over_square_root(const Rational& a, const Rational& b) {
  const double magnitude = la_nearest_square_root(a * a / b);
  return a.sign() < 0 ? -magnitude : magnitude;
}

std::optional<FloatRows> la_exact_cholesky_factor(const ExactMatrix& A) {
  if (!la_exactly_positive_definite(A.entries())) return std::nullopt;
  const std::size_t n = A.rows();
  // The unit lower factor L' by rows and the pivots d, from a_ij = sum_k l'_ik d_k l'_jk.
  std::vector<std::vector<Rational>> unit(n, std::vector<Rational>(n, Rational(0)));
  std::vector<Rational> d(n, Rational(0));
  for (std::size_t j = 0; j < n; ++j) {
    Rational pivot = A[j][j];
    for (std::size_t k = 0; k < j; ++k) pivot = pivot - unit[j][k] * unit[j][k] * d[k];
    assert(pivot.sign() > 0);  // d_j is D_j / D_(j-1), a ratio of positive leading minors
    d[j] = pivot;
    unit[j][j] = Rational(1);
    for (std::size_t i = j + 1; i < n; ++i) {
      Rational sum = A[i][j];
      for (std::size_t k = 0; k < j; ++k) sum = sum - unit[i][k] * unit[j][k] * d[k];
      unit[i][j] = sum / pivot;
    }
  }
  FloatRows L(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      // l'_ij sqrt(d_j) = (l'_ij d_j) / sqrt(d_j), one rounding.
      L[i][j] = i == j ? la_nearest_square_root(d[j]) : la_nearest_over_square_root(unit[i][j] * d[j], d[j]);
    }
  return L;
}

std::optional<FloatQr> la_exact_qr_factors(const ExactMatrix& A) {
  const std::size_t m = A.rows(), n = A.cols();
  const auto dot = [m](const std::vector<Rational>& x, const std::vector<Rational>& y) {
    Rational sum(0);
    for (std::size_t i = 0; i < m; ++i) sum = sum + x[i] * y[i];
    return sum;
  };
  const ExactMatrix columns = A.transposed();
  std::vector<std::vector<Rational>> b;
  std::vector<Rational> lengths2;
  FloatQr qr{FloatRows(m, std::vector<double>(n, 0.0)), FloatRows(n, std::vector<double>(n, 0.0)), {}};
  for (std::size_t j = 0; j < n; ++j) {
    std::vector<Rational> v = columns[j];
    for (std::size_t i = 0; i < j; ++i) {
      const Rational projection = dot(b[i], columns[j]);
      qr.R[i][j] = la_nearest_over_square_root(projection, lengths2[i]);
      const Rational mu = projection / lengths2[i];
      for (std::size_t r = 0; r < m; ++r) v[r] = v[r] - mu * b[i][r];
    }
    const Rational length2 = dot(v, v);
    if (length2.is_zero()) return std::nullopt;
    qr.R[j][j] = la_nearest_square_root(length2);
    for (std::size_t r = 0; r < m; ++r) qr.Q[r][j] = la_nearest_over_square_root(v[r], length2);
    b.push_back(std::move(v));
    qr.diagonal_squares.push_back(length2);
    lengths2.push_back(length2);
  }
  return qr;
}

}  // namespace qv::la
