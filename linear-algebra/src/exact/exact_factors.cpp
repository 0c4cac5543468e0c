// Exact Cholesky and QR factors rounded entry by entry (exact_factors.hpp).
#include "exact/exact_factors.hpp"

#include <gmp.h>

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "exact/exact_definiteness.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"

namespace qv::la {

using py::Rational;

namespace {

// The double nearest sqrt(num / den) for num >= 0 and den > 0, in lowest terms or not. s =
// floor(sqrt(num / den 4^k)) with about 56 bits and one sticky bit below it for a remainder: the
// quotient (2s + sticky) / 2^(k+1) then rounds once to the float nearest the root, at any size.
double nearest_root_of_quotient(const py::Mpz& num, const py::Mpz& den) {
  if (num.sign() <= 0) return 0.0;
  const std::int64_t k = 55 - la_rough_binary_exponent(num, den) / 2;
  py::Mpz whole, rest, scaled;
  if (k >= 0) {
    mpz_mul_2exp(scaled.get(), num.get(), static_cast<mp_bitcnt_t>(2 * k));
    mpz_tdiv_qr(whole.get(), rest.get(), scaled.get(), den.get());
  } else {
    mpz_mul_2exp(scaled.get(), den.get(), static_cast<mp_bitcnt_t>(-2 * k));
    mpz_tdiv_qr(whole.get(), rest.get(), num.get(), scaled.get());
  }
  bool exact = rest.sign() == 0;
  py::Mpz root;
  mpz_sqrtrem(root.get(), rest.get(), whole.get());
  exact = exact && rest.sign() == 0;
  mpz_mul_2exp(root.get(), root.get(), 1);
  if (!exact) mpz_add_ui(root.get(), root.get(), 1);
  return (Rational::from_mpz(root.get()) * la_exact_power_of_two(-(k + 1))).to_double();
}

// sign(N) sqrt(N^2 / W) rounded once, for W > 0.
double nearest_signed_root(const py::Mpz& N, const py::Mpz& W) {
  py::Mpz square;
  mpz_mul(square.get(), N.get(), N.get());
  const double magnitude = nearest_root_of_quotient(square, W);
  return N.sign() < 0 ? -magnitude : magnitude;
}

py::Mpz mpz_times(const py::Mpz& a, const py::Mpz& b) {
  py::Mpz out;
  mpz_mul(out.get(), a.get(), b.get());
  return out;
}

}  // namespace

double la_nearest_square_root(const Rational& r) {
  if (r.sign() <= 0) return 0.0;
  return nearest_root_of_quotient(r.numerator(), r.denominator());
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
  // Gram-Schmidt on the integer columns a_j of B = c A, each vector kept as the integer w_j =
  // G_j b_j, with G_j the leading Gram minor of order j of B (G_0 = 1, |b_j|^2 = G_(j+1) / G_j): no
  // rational is formed, and every division is exact. The residual of a_j after its projections on
  // b_0 .. b_(k-1), kept as u = G_k times it, goes on projecting on b_k to (G_(k+1) u - lambda w_k) /
  // G_k with lambda = a_j . w_k; the last u is w_j. The recursion runs on the coefficients of u in
  // a_0 .. a_j (j + 1 of them, where u has m entries), with lambda and G_(j+1) = a_j . w_j taken from
  // the small Gram entries a_i . a_j; w_j's own entries are formed once, from its coefficients.
  const IntegerRows B = la_on_common_denominator(A.entries());
  const py::Mpz c2 = mpz_times(B.den, B.den);
  std::vector<std::vector<py::Mpz>> small_gram(n, std::vector<py::Mpz>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i; j < n; ++j) {
      for (std::size_t r = 0; r < m; ++r) mpz_addmul(small_gram[i][j].get(), B.num[r][i].get(), B.num[r][j].get());
      small_gram[j][i] = small_gram[i][j];
    }
  // lambda = a_j . w_k from the coefficients of w_k.
  const auto along = [&small_gram](const std::vector<py::Mpz>& coefficients, std::size_t j) {
    py::Mpz sum;
    for (std::size_t i = 0; i < coefficients.size(); ++i)
      mpz_addmul(sum.get(), coefficients[i].get(), small_gram[i][j].get());
    return sum;
  };
  std::vector<py::Mpz> gram{py::Mpz(1)};
  std::vector<std::vector<py::Mpz>> coefficients;
  FloatQr qr{FloatRows(m, std::vector<double>(n, 0.0)), FloatRows(n, std::vector<double>(n, 0.0)), {}};
  py::Mpz t;
  for (std::size_t j = 0; j < n; ++j) {
    std::vector<py::Mpz> u(j + 1);
    for (std::size_t k = 0; k < j; ++k) {
      const py::Mpz lambda = along(coefficients[k], j);
      // r_kj = (a_j . b_k) / (c |b_k|) = lambda / (c sqrt(G_k G_(k+1))).
      qr.R[k][j] = nearest_signed_root(lambda, mpz_times(c2, mpz_times(gram[k], gram[k + 1])));
      // u has no part along a_k yet and w_k's is G_k, so u's becomes -lambda; along a_j it goes from
      // G_k to G_(k+1), set at the end.
      for (std::size_t i = 0; i < k; ++i) {
        mpz_mul(t.get(), gram[k + 1].get(), u[i].get());
        mpz_submul(t.get(), lambda.get(), coefficients[k][i].get());
        mpz_divexact(u[i].get(), t.get(), gram[k].get());
      }
      mpz_neg(u[k].get(), lambda.get());
    }
    u[j] = gram[j];
    py::Mpz next = along(u, j);
    if (next.sign() == 0) return std::nullopt;
    const py::Mpz weight = mpz_times(gram[j], next);
    // r_jj = |b_j| / c and q_rj = (w_j)_r / sqrt(G_j G_(j+1)).
    const py::Mpz diagonal_weight = mpz_times(c2, gram[j]);
    qr.R[j][j] = nearest_root_of_quotient(next, diagonal_weight);
    if (qr.R[j][j] == 0.0)
      qr.vanishing_diagonal_squares.push_back(Rational::from_parts(next.get(), diagonal_weight.get()));
    for (std::size_t r = 0; r < m; ++r) {
      py::Mpz entry;
      for (std::size_t i = 0; i <= j; ++i) mpz_addmul(entry.get(), u[i].get(), B.num[r][i].get());
      qr.Q[r][j] = nearest_signed_root(entry, weight);
    }
    gram.push_back(std::move(next));
    coefficients.push_back(std::move(u));
  }
  return qr;
}

}  // namespace qv::la
