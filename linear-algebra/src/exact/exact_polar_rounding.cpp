// Claimed polar factors against the bounds of one rounding (exact_polar_rounding.hpp). Every
// quantity is an integer: U, h, P and g over one power of two D, A over its own denominator c, so
// that the two tests read, multiplied out,
//   |NU^T NU - D^2 I| <= NH^T |NU| + |NU|^T NH + 3 NH^T NH,
//   |c NU NP - D^2 NA| <= c (|NU| NG + NH |NP| + 3 NH NG).
#include "exact/exact_polar_rounding.hpp"

#include <gmp.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace {

using py::Mpz;
using py::Rational;
using BoundMatrix = std::vector<std::vector<Mpz>>;

// The widening of each bound, 2^-kSlackBits of itself.
constexpr unsigned kSlackBits = 20;

// X^T Y (transpose_x) or X Y of square integer matrices.
BoundMatrix product(const BoundMatrix& X, const BoundMatrix& Y, bool transpose_x) {
  const std::size_t n = X.size();
  BoundMatrix out(n, std::vector<Mpz>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t k = 0; k < n; ++k)
        mpz_addmul(out[i][j].get(), (transpose_x ? X[k][i] : X[i][k]).get(), Y[k][j].get());
  return out;
}

BoundMatrix magnitudes(BoundMatrix X) {
  for (auto& row : X)
    for (Mpz& x : row) mpz_abs(x.get(), x.get());
  return X;
}

// Whether |deviation| <= bound (1 + 2^-kSlackBits) in every entry.
bool within(const BoundMatrix& deviation, const BoundMatrix& bound) {
  Mpz left, right;
  for (std::size_t i = 0; i < deviation.size(); ++i)
    for (std::size_t j = 0; j < deviation[i].size(); ++j) {
      mpz_abs(left.get(), deviation[i][j].get());
      mpz_mul_2exp(left.get(), left.get(), kSlackBits);
      mpz_mul_2exp(right.get(), bound[i][j].get(), kSlackBits);
      mpz_add(right.get(), right.get(), bound[i][j].get());
      if (mpz_cmp(left.get(), right.get()) > 0) return false;
    }
  return true;
}

// a + b + 3 c, entry by entry.
BoundMatrix bound_of(const BoundMatrix& a, const BoundMatrix& b, const BoundMatrix& c) {
  BoundMatrix out = a;
  for (std::size_t i = 0; i < out.size(); ++i)
    for (std::size_t j = 0; j < out[i].size(); ++j) {
      mpz_add(out[i][j].get(), out[i][j].get(), b[i][j].get());
      mpz_addmul_ui(out[i][j].get(), c[i][j].get(), 3);
    }
  return out;
}

// The binary exponent of 2^-kIterateBits sqrt(|p_ii p_jj|) rounded up: P = X^T A is formed from an
// iterate X a few hundred bits or more from the exact factor, so an entry the exact P has as 0 (or
// far below its row and column) holds that iterate's residue, some 2^-160 of sqrt(p_ii p_jj) or
// less; a float measure sees nothing of the size of this allowance.
constexpr int kIterateBits = 100;
int iterate_floor_exponent(const FloatRows& P, std::size_t i, std::size_t j) {
  int e_i = 0, e_j = 0;
  std::frexp(P[i][i], &e_i);
  std::frexp(P[j][j], &e_j);
  return (e_i + e_j + 1) / 2 - kIterateBits;
}

bool square(const FloatRows& X, std::size_t n) {
  if (X.size() != n) return false;
  for (const auto& row : X)
    if (row.size() != n) return false;
  return true;
}

}  // namespace

bool la_polar_factors_rounded_once(const RationalMatrix& A, const FloatRows& U, const FloatRows& P) {
  const std::size_t n = A.size();
  if (!square(U, n) || !square(P, n)) return false;
  // The rows of U, h, P and g, in that order, over one denominator.
  RationalMatrix stacked;
  const Rational half = Rational::from_small_canonical(1, 2);
  for (const FloatRows* X : {&U, &P}) {
    RationalMatrix values, halves;
    for (std::size_t i = 0; i < n; ++i) {
      std::vector<Rational> value_row, half_row;
      for (std::size_t j = 0; j < n; ++j) {
        const double x = (*X)[i][j];
        const double magnitude = std::fabs(x);
        auto value = py::float_as_ratio(x);
        auto spacing = py::float_as_ratio(std::nextafter(magnitude, HUGE_VAL) - magnitude);
        if (!value || !spacing) return false;
        Rational allowance = *spacing * half;
        if (X == &P) allowance = allowance + la_exact_power_of_two(iterate_floor_exponent(P, i, j));
        value_row.push_back(std::move(*value));
        half_row.push_back(std::move(allowance));
      }
      values.push_back(std::move(value_row));
      halves.push_back(std::move(half_row));
    }
    for (auto& row : values) stacked.push_back(std::move(row));
    for (auto& row : halves) stacked.push_back(std::move(row));
  }
  IntegerRows all = la_on_common_denominator(stacked);
  const auto block = [&](std::size_t b) {
    return BoundMatrix(all.num.begin() + static_cast<std::ptrdiff_t>(b * n),
                         all.num.begin() + static_cast<std::ptrdiff_t>((b + 1) * n));
  };
  const BoundMatrix NU = block(0), NH = block(1), NP = block(2), NG = block(3);
  const BoundMatrix abs_U = magnitudes(NU), abs_P = magnitudes(NP);
  Mpz D2;
  mpz_mul(D2.get(), all.den.get(), all.den.get());

  BoundMatrix gram = product(NU, NU, true);
  for (std::size_t i = 0; i < n; ++i) mpz_sub(gram[i][i].get(), gram[i][i].get(), D2.get());
  const BoundMatrix hU = product(NH, abs_U, true);
  BoundMatrix Uh(n, std::vector<Mpz>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) Uh[i][j] = hU[j][i];
  if (!within(gram, bound_of(hU, Uh, product(NH, NH, true)))) return false;

  IntegerRows exact_A = la_on_common_denominator(A);
  BoundMatrix reconstruction = product(NU, NP, false);
  BoundMatrix bound = bound_of(product(abs_U, NG, false), product(NH, abs_P, false), product(NH, NG, false));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      mpz_mul(reconstruction[i][j].get(), reconstruction[i][j].get(), exact_A.den.get());
      mpz_submul(reconstruction[i][j].get(), D2.get(), exact_A.num[i][j].get());
      mpz_mul(bound[i][j].get(), bound[i][j].get(), exact_A.den.get());
    }
  return within(reconstruction, bound);
}

}  // namespace qv::la
