// Rounded Cholesky and QR factors judged by their determinantal form (exact_factor_minors.hpp).
//
// Bareiss's elimination on the integer rows of a matrix M with n columns, pivoting on its first n
// rows, leaves after step j in row r >= j the minor det M[{0..j-1, r}, {0..j}], and in row j the
// leading minor D_j (D_-1 = 1). For M = c A (c the common denominator of A) the Cholesky factor of A
// is l_rj = N_rj / sqrt(c D_(j-1) D_j). For M = [B^T B; B] with B = c A, the rows of B^T B give R^T
// the same way, r_jr = N_rj / (c sqrt(D_(j-1) D_j)), and the rows of B give the columns of Q,
// q_kj = N_kj / sqrt(D_(j-1) D_j): the Gram-Schmidt vector b_j is a bordered determinant over
// D_(j-1), and |b_j|^2 = D_j / D_(j-1).
#include "exact/exact_factor_minors.hpp"

#include <gmp.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "exact/exact_reading.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace {

using py::Mpz;
using py::Rational;

using MinorMatrix = std::vector<std::vector<Mpz>>;

// The minors N (N[r][j] for r >= j) and the leading minors D of M after the elimination; nothing
// where a leading minor is not positive.
struct Minors {
  MinorMatrix N;
  std::vector<Mpz> D;
};

// The first `symmetric` rows of M form a symmetric block (M[i][j] = M[j][i] for i, j < symmetric):
// each step keeps the block symmetric, so only its entries on and above the diagonal are formed,
// and an entry below it is read from above.
std::optional<Minors> fraction_free_minors(MinorMatrix a, std::size_t n, std::size_t symmetric = 0) {
  const std::size_t rows = a.size();
  const auto at = [&a, symmetric](std::size_t r, std::size_t c) -> const Mpz& {
    return r > c && r < symmetric ? a[c][r] : a[r][c];
  };
  Minors out{MinorMatrix(rows, std::vector<Mpz>(n)), {}};
  Mpz previous(1), t;
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t r = k; r < rows; ++r) out.N[r][k] = at(r, k);
    if (a[k][k].sign() <= 0) return std::nullopt;
    out.D.push_back(a[k][k]);
    for (std::size_t i = k + 1; i < rows; ++i)
      for (std::size_t j = i < symmetric ? i : k + 1; j < n; ++j) {
        mpz_mul(t.get(), a[k][k].get(), a[i][j].get());
        mpz_submul(t.get(), at(i, k).get(), a[k][j].get());
        mpz_divexact(a[i][j].get(), t.get(), previous.get());
      }
    previous = a[k][k];
  }
  return out;
}

// Whether x is sign(N) sqrt(N^2 / W) rounded once (W > 0): (|x| - h)^2 W <= N^2 <= (|x| + h)^2 W
// with h half the spacing of the floats above |x|, and x of N's sign where N is not 0.
bool rounds_to(double x, const Mpz& N, const Mpz& W) {
  if (!std::isfinite(x)) return false;
  if (x != 0.0 && (x < 0.0) != (N.sign() < 0)) return false;
  if (N.sign() == 0) return x == 0.0;
  const double magnitude = std::fabs(x);
  auto exact = py::float_as_ratio(magnitude);
  auto spacing = py::float_as_ratio(std::nextafter(magnitude, HUGE_VAL) - magnitude);
  if (!exact || !spacing) return false;
  const Rational h = *spacing * Rational::from_small_canonical(1, 2);
  Rational low = *exact - h;
  if (low.sign() < 0) low = Rational(0);
  const Rational high = *exact + h;
  Mpz square;
  mpz_mul(square.get(), N.get(), N.get());
  const Rational target = Rational::from_mpz(square.get());
  const Rational weight = Rational::from_mpz(W.get());
  return compare(low * low * weight, target) <= 0 && compare(target, high * high * weight) <= 0;
}

// s D_(j-1) D_j, the weight of column j.
Mpz weight(const Minors& m, std::size_t j, const Mpz& s) {
  Mpz w;
  mpz_mul(w.get(), m.D[j].get(), s.get());
  if (j > 0) mpz_mul(w.get(), w.get(), m.D[j - 1].get());
  return w;
}

bool square_shape(const FloatRows& X, std::size_t rows, std::size_t columns) {
  if (X.size() != rows) return false;
  for (const auto& row : X)
    if (row.size() != columns) return false;
  return true;
}

}  // namespace

bool la_is_rounded_cholesky_factor(const RationalMatrix& A, const FloatRows& L) {
  const std::size_t n = A.size();
  if (!square_shape(L, n, n)) return false;
  IntegerRows B = la_on_common_denominator(A);
  auto minors = fraction_free_minors(std::move(B.num), n);
  if (!minors) return false;
  for (std::size_t j = 0; j < n; ++j) {
    const Mpz w = weight(*minors, j, B.den);
    for (std::size_t r = j; r < n; ++r)
      if (!rounds_to(L[r][j], minors->N[r][j], w)) return false;
  }
  return true;
}

bool la_are_rounded_qr_factors(const RationalMatrix& A, const FloatRows& Q, const FloatRows& R) {
  const std::size_t m = A.size(), n = A.empty() ? 0 : A[0].size();
  if (!square_shape(Q, m, n) || !square_shape(R, n, n)) return false;
  IntegerRows B = la_on_common_denominator(A);
  MinorMatrix stacked(n + m, std::vector<Mpz>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i; j < n; ++j) {
      Mpz sum;
      for (std::size_t t = 0; t < m; ++t) mpz_addmul(sum.get(), B.num[t][i].get(), B.num[t][j].get());
      stacked[i][j] = sum;
      stacked[j][i] = std::move(sum);
    }
  for (std::size_t k = 0; k < m; ++k) stacked[n + k] = B.num[k];
  auto minors = fraction_free_minors(std::move(stacked), n, n);
  if (!minors) return false;
  Mpz c2;
  mpz_mul(c2.get(), B.den.get(), B.den.get());
  const Mpz one(std::int64_t{1});
  for (std::size_t j = 0; j < n; ++j) {
    const Mpz w_R = weight(*minors, j, c2);
    for (std::size_t r = j; r < n; ++r)
      if (!rounds_to(R[j][r], minors->N[r][j], w_R)) return false;
    const Mpz w_Q = weight(*minors, j, one);
    for (std::size_t k = 0; k < m; ++k)
      if (!rounds_to(Q[k][j], minors->N[n + k][j], w_Q)) return false;
  }
  return true;
}

}  // namespace qv::la
