// Claimed polar factors against the bounds of one rounding (exact_polar_rounding.hpp). Every
// quantity is an integer: U, h, P and g over one power of two D, A over its own denominator c, so
// that the two tests read, multiplied out,
//   |NU^T NU - D^2 I| <= NH^T |NU| + |NU|^T NH + 3 NH^T NH,
//   |c NU NP - D^2 NA| <= c (|NU| NG + NH |NP| + 3 NH NG).
#include "exact/exact_polar_rounding.hpp"

#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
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

bool square(const FloatRows& X, std::size_t n) {
  if (X.size() != n) return false;
  for (const auto& row : X)
    if (row.size() != n) return false;
  return true;
}


// ---- the exact factors entry by entry ----------------------------------------------------------------
//
// U^T U - I and U P - A move by less than the rounding of U's large entries when a small entry is a
// millionth off (an entry of 1e-10 beside entries near 1): those bounds cannot see it. Here the exact
// factor itself is found from the claim, and each entry of U and P held to it. With U = U* (I + K),
// to first order U^T U - I = K + K^T and U^T A - A^T U = K^T P - P K: K's symmetric part S is half
// the first, and its skew part W solves W P + P W = S P - P S - (U^T A - A^T U), one linear system
// in the n (n - 1) / 2 entries above W's diagonal (P positive definite, its eigenvalue pairs' sums
// above 0, so the system is regular). U - U K is then the factor to the square of K; a few such
// corrections, in MPFR at a precision that holds the smallest entry's half spacing some hundreds of
// bits below the largest, settle on U* to that precision. Nothing of the compute (Newton's iteration
// with exact inverses from A, or the Jacobi sweeps) takes part.

class MpMatrix {
 public:
  MpMatrix(std::size_t rows, std::size_t columns, mpfr_prec_t precision)
      : rows_(rows), columns_(columns), data_(new __mpfr_struct[rows * columns]) {
    for (std::size_t k = 0; k < rows * columns; ++k) {
      mpfr_init2(&data_[k], precision);
      mpfr_set_ui(&data_[k], 0, MPFR_RNDN);
    }
  }
  ~MpMatrix() {
    for (std::size_t k = 0; k < rows_ * columns_; ++k) mpfr_clear(&data_[k]);
  }
  MpMatrix(const MpMatrix&) = delete;
  MpMatrix& operator=(const MpMatrix&) = delete;
  mpfr_ptr at(std::size_t i, std::size_t j) { return &data_[i * columns_ + j]; }
  mpfr_srcptr at(std::size_t i, std::size_t j) const { return &data_[i * columns_ + j]; }

 private:
  std::size_t rows_, columns_;
  std::unique_ptr<__mpfr_struct[]> data_;
};

class MpScratch {
 public:
  explicit MpScratch(mpfr_prec_t precision) {
    mpfr_init2(value_, precision);
  }
  ~MpScratch() { mpfr_clear(value_); }
  MpScratch(const MpScratch&) = delete;
  MpScratch& operator=(const MpScratch&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

// out = X^T Y (transpose_x) or X Y, n x n.
void mp_product(MpMatrix& out, const MpMatrix& X, const MpMatrix& Y, bool transpose_x, std::size_t n,
                mpfr_prec_t precision) {
  MpScratch term(precision);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      mpfr_set_ui(out.at(i, j), 0, MPFR_RNDN);
      for (std::size_t k = 0; k < n; ++k) {
        mpfr_mul(term.get(), transpose_x ? X.at(k, i) : X.at(i, k), Y.at(k, j), MPFR_RNDN);
        mpfr_add(out.at(i, j), out.at(i, j), term.get(), MPFR_RNDN);
      }
    }
}

// The skew W with W P + P W = C (C skew, P symmetric), by Gaussian elimination with partial
// pivoting on its entries above the diagonal; false where a pivot is 0.
bool solve_skew_lyapunov(MpMatrix& W, const MpMatrix& P, const MpMatrix& C, std::size_t n, mpfr_prec_t precision) {
  const std::size_t m = n * (n - 1) / 2;
  std::vector<std::size_t> index(n * n, 0);
  for (std::size_t a = 0, k = 0; a < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b) index[a * n + b] = k++;
  MpMatrix L(m, m + 1, precision);
  // Row (i, j), i < j: sum_k W_ik P_kj + P_ik W_kj = C_ij, W_ik = w_ik above the diagonal and
  // -w_ki below it.
  const auto add = [&](std::size_t row, std::size_t a, std::size_t b, mpfr_srcptr coefficient) {
    if (a == b) return;
    if (a < b) {
      mpfr_add(L.at(row, index[a * n + b]), L.at(row, index[a * n + b]), coefficient, MPFR_RNDN);
    } else {
      mpfr_sub(L.at(row, index[b * n + a]), L.at(row, index[b * n + a]), coefficient, MPFR_RNDN);
    }
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const std::size_t row = index[i * n + j];
      for (std::size_t k = 0; k < n; ++k) {
        add(row, i, k, P.at(k, j));
        add(row, k, j, P.at(i, k));
      }
      mpfr_set(L.at(row, m), C.at(i, j), MPFR_RNDN);
    }
  MpScratch factor(precision), term(precision);
  for (std::size_t c = 0; c < m; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < m; ++r)
      if (mpfr_cmpabs(L.at(r, c), L.at(pivot, c)) > 0) pivot = r;
    if (mpfr_zero_p(L.at(pivot, c))) return false;
    if (pivot != c)
      for (std::size_t k = c; k <= m; ++k) mpfr_swap(L.at(pivot, k), L.at(c, k));
    for (std::size_t r = c + 1; r < m; ++r) {
      if (mpfr_zero_p(L.at(r, c))) continue;
      mpfr_div(factor.get(), L.at(r, c), L.at(c, c), MPFR_RNDN);
      for (std::size_t k = c; k <= m; ++k) {
        mpfr_mul(term.get(), factor.get(), L.at(c, k), MPFR_RNDN);
        mpfr_sub(L.at(r, k), L.at(r, k), term.get(), MPFR_RNDN);
      }
    }
  }
  for (std::size_t c = m; c-- > 0;) {
    mpfr_set(term.get(), L.at(c, m), MPFR_RNDN);
    for (std::size_t k = c + 1; k < m; ++k) {
      mpfr_mul(factor.get(), L.at(c, k), L.at(k, m), MPFR_RNDN);
      mpfr_sub(term.get(), term.get(), factor.get(), MPFR_RNDN);
    }
    mpfr_div(L.at(c, m), term.get(), L.at(c, c), MPFR_RNDN);
  }
  for (std::size_t a = 0; a < n; ++a) {
    mpfr_set_ui(W.at(a, a), 0, MPFR_RNDN);
    for (std::size_t b = a + 1; b < n; ++b) {
      mpfr_set(W.at(a, b), L.at(index[a * n + b], m), MPFR_RNDN);
      mpfr_neg(W.at(b, a), W.at(a, b), MPFR_RNDN);
    }
  }
  return true;
}

// Corrections at most this many; each squares K, so from the claim's 2^-50 they reach any
// precision used here in six or seven.
constexpr int kPolarCorrections = 12;
// Bits of precision beyond the smallest half spacing judged: the first correction's conditioning
// (the sums of P's eigenvalue pairs against P's size) and the cancellation in U K are met from them,
// and where they do not suffice the corrections stall and nothing is judged. Once more with
// kPolarRetryBits more, then never beyond kPolarMostBits.
constexpr mpfr_prec_t kPolarMarginBits = 192;
constexpr mpfr_prec_t kPolarRetryBits = 1024;
constexpr mpfr_prec_t kPolarMostBits = 4096;
// The corrections have settled once K is within 2^-(precision - kPolarSettledBits) of 0; an entry is
// judged where that floor, times n, lies 2^kPolarJudgedBits below its allowance.
constexpr mpfr_prec_t kPolarSettledBits = 64;
constexpr long kPolarJudgedBits = 10;

enum class EntryVerdict { kHolds, kBroken, kUnjudged };

// The claim against the factor the corrections settle on, at one precision.
EntryVerdict entrywise_at(const RationalMatrix& A, const FloatRows& U, const FloatRows& P,
                          const RationalMatrix& h, const RationalMatrix& g, mpfr_prec_t precision) {
  const std::size_t n = A.size();
  MpMatrix X(n, n, precision), EA(n, n, precision), R(n, n, precision), M(n, n, precision),
      S(n, n, precision), Ps(n, n, precision), C(n, n, precision), W(n, n, precision), K(n, n, precision),
      SP(n, n, precision), PS(n, n, precision), D(n, n, precision);
  MpScratch scratch(precision), size(precision), previous(precision), floor(precision);
  mpfr_ptr settle_floor = floor.get();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      mpfr_set_d(X.at(i, j), U[i][j], MPFR_RNDN);
      const py::Mpz num = A[i][j].numerator(), den = A[i][j].denominator();
      mpfr_set_z(EA.at(i, j), num.get(), MPFR_RNDN);
      mpfr_set_z(scratch.get(), den.get(), MPFR_RNDN);
      mpfr_div(EA.at(i, j), EA.at(i, j), scratch.get(), MPFR_RNDN);
    }
  mpfr_set_ui_2exp(settle_floor, 1, -(precision - kPolarSettledBits), MPFR_RNDN);
  bool settled = false;
  for (int step = 0; step < kPolarCorrections && !settled; ++step) {
    mp_product(R, X, X, true, n, precision);
    mp_product(M, X, EA, true, n, precision);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        mpfr_set(S.at(i, j), R.at(i, j), MPFR_RNDN);
        if (i == j) mpfr_sub_ui(S.at(i, j), S.at(i, j), 1, MPFR_RNDN);
        mpfr_div_2ui(S.at(i, j), S.at(i, j), 1, MPFR_RNDN);
        mpfr_add(Ps.at(i, j), M.at(i, j), M.at(j, i), MPFR_RNDN);
        mpfr_div_2ui(Ps.at(i, j), Ps.at(i, j), 1, MPFR_RNDN);
      }
    mp_product(SP, S, Ps, false, n, precision);
    mp_product(PS, Ps, S, false, n, precision);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        mpfr_sub(C.at(i, j), SP.at(i, j), PS.at(i, j), MPFR_RNDN);
        mpfr_sub(C.at(i, j), C.at(i, j), M.at(i, j), MPFR_RNDN);
        mpfr_add(C.at(i, j), C.at(i, j), M.at(j, i), MPFR_RNDN);
      }
    if (!solve_skew_lyapunov(W, Ps, C, n, precision)) return EntryVerdict::kUnjudged;
    mpfr_set_ui(size.get(), 0, MPFR_RNDN);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        mpfr_add(K.at(i, j), S.at(i, j), W.at(i, j), MPFR_RNDN);
        if (!mpfr_number_p(K.at(i, j))) return EntryVerdict::kUnjudged;
        if (mpfr_cmpabs(K.at(i, j), size.get()) > 0) mpfr_abs(size.get(), K.at(i, j), MPFR_RNDN);
      }
    mp_product(D, X, K, false, n, precision);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) mpfr_sub(X.at(i, j), X.at(i, j), D.at(i, j), MPFR_RNDN);
    settled = mpfr_cmp(size.get(), settle_floor) <= 0;
    // A correction that no longer shrinks K by far has met the precision's floor above the one
    // sought, or the claim is too far from any factor for the corrections to converge.
    if (!settled && step > 0) {
      mpfr_div_2ui(scratch.get(), previous.get(), 8, MPFR_RNDN);
      if (mpfr_cmp(size.get(), scratch.get()) > 0) return EntryVerdict::kUnjudged;
    }
    mpfr_set(previous.get(), size.get(), MPFR_RNDN);
  }
  if (!settled) return EntryVerdict::kUnjudged;
  // What X may still lie from U*, entry by entry, and what P = sym(X^T A) then may.
  MpScratch error(precision), error_P(precision), largest_A(precision), allowance(precision), gap(precision);
  mpfr_mul_ui(error.get(), settle_floor, static_cast<unsigned long>(4 * n), MPFR_RNDU);
  mpfr_set_ui(largest_A.get(), 0, MPFR_RNDN);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      if (mpfr_cmpabs(EA.at(i, j), largest_A.get()) > 0) mpfr_abs(largest_A.get(), EA.at(i, j), MPFR_RNDN);
  mpfr_mul(error_P.get(), error.get(), largest_A.get(), MPFR_RNDU);
  mpfr_mul_ui(error_P.get(), error_P.get(), static_cast<unsigned long>(2 * n), MPFR_RNDU);
  mp_product(M, X, EA, true, n, precision);
  const auto holds = [&](double claimed, mpfr_srcptr exact, const py::Rational& half, mpfr_srcptr err) {
    const py::Mpz num = half.numerator(), den = half.denominator();
    mpfr_set_z(allowance.get(), num.get(), MPFR_RNDN);
    mpfr_set_z(scratch.get(), den.get(), MPFR_RNDN);
    mpfr_div(allowance.get(), allowance.get(), scratch.get(), MPFR_RNDN);
    // Judged only where the factor's own error lies far below the entry's allowance.
    mpfr_div_2ui(scratch.get(), allowance.get(), kPolarJudgedBits, MPFR_RNDN);
    if (mpfr_cmp(err, scratch.get()) > 0) return true;
    mpfr_add(allowance.get(), allowance.get(), scratch.get(), MPFR_RNDN);
    mpfr_add(allowance.get(), allowance.get(), err, MPFR_RNDN);
    mpfr_set_d(gap.get(), claimed, MPFR_RNDN);
    mpfr_sub(gap.get(), gap.get(), exact, MPFR_RNDN);
    return mpfr_cmpabs(gap.get(), allowance.get()) <= 0;
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      if (!holds(U[i][j], X.at(i, j), h[i][j], error.get())) return EntryVerdict::kBroken;
      mpfr_add(Ps.at(i, j), M.at(i, j), M.at(j, i), MPFR_RNDN);
      mpfr_div_2ui(Ps.at(i, j), Ps.at(i, j), 1, MPFR_RNDN);
    }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      if (!holds(P[i][j], Ps.at(i, j), g[i][j], error_P.get())) return EntryVerdict::kBroken;
  return EntryVerdict::kHolds;
}

// The claim entry by entry: broken only where the corrections settle on a factor that some entry
// of U or P lies beyond its allowance from (h and g, the halves of exact_polar_rounding.hpp).
bool entries_hold(const RationalMatrix& A, const FloatRows& U, const FloatRows& P, const RationalMatrix& h,
                  const RationalMatrix& g) {
  const std::size_t n = A.size();
  if (n < 2) return true;
  // The precision that holds the smallest allowance of U kPolarMarginBits below 1, and the smallest
  // of P as far below A's largest entry: P = sym(X^T A) moves by X's error times |A|.
  long least = 0;
  for (const auto& row : h)
    for (const py::Rational& x : row) least = std::min(least, static_cast<long>(la_rough_binary_exponent(x)));
  long largest_A = 0;
  for (const auto& row : A)
    for (const py::Rational& x : row)
      if (!x.is_zero()) largest_A = std::max(largest_A, static_cast<long>(la_rough_binary_exponent(x)));
  for (const auto& row : g)
    for (const py::Rational& x : row)
      least = std::min(least, static_cast<long>(la_rough_binary_exponent(x)) - largest_A);
  mpfr_prec_t precision = static_cast<mpfr_prec_t>(-least) + kPolarMarginBits;
  for (int attempt = 0; attempt < 2 && precision <= kPolarMostBits; ++attempt, precision += kPolarRetryBits) {
    const EntryVerdict verdict = entrywise_at(A, U, P, h, g, precision);
    if (verdict != EntryVerdict::kUnjudged) return verdict == EntryVerdict::kHolds;
  }
  return true;
}
}  // namespace

bool la_polar_factors_rounded_once(const RationalMatrix& A, const FloatRows& U, const FloatRows& P) {
  const std::size_t n = A.size();
  if (!square(U, n) || !square(P, n)) return false;
  // The rows of U, h, P and g, in that order, over one denominator.
  RationalMatrix stacked, U_halves, P_halves;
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
        value_row.push_back(std::move(*value));
        half_row.push_back(std::move(allowance));
      }
      values.push_back(std::move(value_row));
      halves.push_back(std::move(half_row));
    }
    for (auto& row : values) stacked.push_back(std::move(row));
    (X == &U ? U_halves : P_halves) = halves;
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
  if (!within(reconstruction, bound)) return false;
  return entries_hold(A, U, P, U_halves, P_halves);
}

}  // namespace qv::la
