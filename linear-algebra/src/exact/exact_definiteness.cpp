// Exact definiteness and determinant signs by fraction-free elimination (exact_definiteness.hpp).
#include "exact/exact_definiteness.hpp"

#include <gmp.h>

#include <cstddef>
#include <utility>

#include "exact/exact_reading.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace {

using py::Mpz;
using py::Rational;

// Bareiss's fraction-free elimination on the integers of E over one denominator, their common
// factor taken out (a positive multiple of E has the signs of E, and a matrix at 1e200 keeps no
// 660 bits of it in every product), which keeps each entry as long as a minor: the pivots are the
// leading minors times positive constants. With `pivoting` a zero pivot takes the next row below
// with a nonzero entry, and the result is the sign of det E (0 where a column has none). Without
// it, the result is 1 where every leading minor is above 0 (E positive definite, for a symmetric
// E), else the sign of the first that is not.
int fraction_free_sign(const RationalMatrix& E, bool pivoting) {
  PrimitiveIntegerMatrix N = la_primitive_integer_matrix(E);
  auto& a = N.B;
  const std::size_t n = a.size();
  int sign = 1;
  Mpz previous(1), t;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    if (pivoting)
      while (p < n && a[p][k].sign() == 0) ++p;
    if (p == n || a[p][k].sign() == 0) return 0;
    if (p != k) {
      std::swap(a[p], a[k]);
      sign = -sign;
    }
    if (!pivoting && a[k][k].sign() < 0) return -1;
    for (std::size_t i = k + 1; i < n; ++i)
      for (std::size_t j = k + 1; j < n; ++j) {
        mpz_mul(t.get(), a[k][k].get(), a[i][j].get());
        mpz_submul(t.get(), a[i][k].get(), a[k][j].get());
        mpz_divexact(a[i][j].get(), t.get(), previous.get());
      }
    previous = a[k][k];
  }
  return n == 0 ? 1 : sign * a[n - 1][n - 1].sign();
}

}  // namespace

bool la_exactly_positive_definite(const RationalMatrix& E) { return fraction_free_sign(E, false) > 0; }

int la_exact_determinant_sign(RationalMatrix E) { return fraction_free_sign(E, true); }

bool la_exactly_semidefinite(RationalMatrix S) {
  // Positive definite (every leading minor above 0), as a P that passed the test in floats nearly
  // always is: one elimination on integers. Otherwise the symmetric elimination on rationals below.
  if (la_exactly_positive_definite(S)) return true;
  const std::size_t n = S.size();
  for (std::size_t k = 0; k < n; ++k) {
    const int pivot = S[k][k].sign();
    if (pivot < 0) return false;
    if (pivot == 0) {
      for (std::size_t j = k + 1; j < n; ++j)
        if (!S[k][j].is_zero() || !S[j][k].is_zero()) return false;
      continue;
    }
    for (std::size_t i = k + 1; i < n; ++i) {
      if (S[i][k].is_zero()) continue;
      const Rational factor = S[i][k] / S[k][k];
      for (std::size_t j = k + 1; j < n; ++j) S[i][j] = S[i][j] - factor * S[k][j];
    }
  }
  return true;
}

}  // namespace qv::la
