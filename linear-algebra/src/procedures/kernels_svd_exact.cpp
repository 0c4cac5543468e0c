// Exact inverse iteration for right singular vectors and Newton's iteration for the polar factor,
// both on exact rationals. The floats come in only where a result is rounded: an iterate of the
// inverse iteration (so that no solve works on longer integers than the first) and a Newton iterate
// (to a fixed number of bits below its largest entry, so that its integers stay as long as the
// precision asked for, however many steps are taken).
#include "procedures/kernels_svd_exact.hpp"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "libm/libm.hpp"
#include "procedures/exact_reading.hpp"
#include "procedures/float_range.hpp"
#include "procedures/kernels_exact_inverse_iteration.hpp"
#include "procedures/spectrum_memo.hpp"

namespace qv::la {
namespace {

using py::Mpz;
using py::Rational;

// Steps of inverse iteration for each vector. The shift lies within a few units in the last place
// of a float of sigma_t^2 (or far closer), so each step shrinks the part along another singular
// vector by at most about 2^-50 times sigma_t^2 over the two squares' distance: for the smallest
// separation the callers let through (1e-9 of sigma_k) that is below 1e-7 a step. The steps go on
// until one changes nothing but perhaps the sign, at most kMostInverseSteps: an entry that should
// be 0 goes on shrinking (1e-72 after four steps on diag(3, 1)) until it underflows, and one far
// below the largest reaches its own digits. Such a step ends the iteration however early it comes:
// each step is one function of its iterate, exact but for roundings that are symmetric about 0, so
// every later step would give the same iterate again, up to its sign, which no product v v^T sees.
constexpr int kMostInverseSteps = 40;
// Newton's polar iteration converges quadratically once scaled near the factor; a bound on the
// steps of an iterate that does not settle (a nearly singular E takes some 10 scaled steps).
constexpr int kNewtonSteps = 100;
// The scaled steps stop once an iterate moves less than this relative to itself: from there the
// unscaled iteration converges faster than the scaling helps.
constexpr double kScalingEnd = 1e-2;

RationalMatrix gram(const RationalMatrix& E) {
  const std::size_t m = E.size(), n = E.empty() ? 0 : E[0].size();
  RationalMatrix G(n, std::vector<Rational>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i; j < n; ++j) {
      Rational sum(0);
      for (std::size_t k = 0; k < m; ++k) sum = sum + E[k][i] * E[k][j];
      G[i][j] = sum;
      G[j][i] = std::move(sum);
    }
  return G;
}

double dot(const std::vector<double>& x, const std::vector<double>& y) {
  double sum = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) sum += x[i] * y[i];
  return sum;
}

// x made orthogonal to every vector of `found` (twice, so that rounding leaves no part along
// them) and of unit length; false where nothing is left of it.
bool orthonormalised(std::vector<double>& x, const std::vector<std::vector<double>>& found) {
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& v : found) {
      const double d = dot(x, v);
      for (std::size_t i = 0; i < x.size(); ++i) x[i] -= d * v[i];
    }
  double largest = 0.0;
  for (double e : x) largest = std::fmax(largest, std::fabs(e));
  if (!(largest > 0.0)) return false;
  for (double& e : x) e /= largest;
  const double size = libm::libm_sqrt(dot(x, x));
  for (double& e : x) e /= size;
  return true;
}

// A shift above sigma_t^2 turns the iterate's sign at every step: its direction is what settles.
std::vector<double> negated(std::vector<double> x) {
  for (double& e : x) e = -e;
  return x;
}

std::optional<std::vector<Rational>> exact_of(const std::vector<double>& x) {
  std::vector<Rational> out;
  for (double e : x) {
    auto r = py::float_as_ratio(e);
    if (!r) return std::nullopt;
    out.push_back(std::move(*r));
  }
  return out;
}

// The factors of G - shift I, the shift moved off an exact root (where G - shift I is singular) by
// a relative 2^-60, far below the shift's own accuracy; a zero shift by 2^-120 of G's trace.
py::PyResultOf<std::optional<ExactShiftedFactors>> shifted_factors(const RationalMatrix& G, Rational shift) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    QV_TRY(factors, la_factor_shifted_exactly(G, shift));
    if (factors) return factors;
    if (shift.is_zero()) {
      Rational trace(0);
      for (std::size_t i = 0; i < G.size(); ++i) trace = trace + G[i][i];
      shift = trace * la_exact_power_of_two(-120);
    } else {
      shift = shift + shift * la_exact_power_of_two(-60);
    }
  }
  return std::optional<ExactShiftedFactors>();
}

// floor(log2 |r|) to within one, from the lengths of its two parts.
long rough_exponent(const Rational& r) {
  return static_cast<long>(r.numerator().bit_length()) - static_cast<long>(r.denominator().bit_length());
}

// |Y|_F as m 2^e (m a double near 1, or 0): each entry taken at the scale of the largest, so that
// the inverse of a nearly singular iterate, with entries beyond the floats (1e340 for sigma_n of
// 1e-340), is measured as surely as the iterate.
struct ScaledNorm {
  double m = 0.0;
  long e = 0;
};

ScaledNorm frobenius(const RationalMatrix& Y) {
  long top = 0;
  bool any = false;
  for (const auto& row : Y)
    for (const Rational& y : row)
      if (!y.is_zero()) {
        top = any ? std::max(top, rough_exponent(y)) : rough_exponent(y);
        any = true;
      }
  if (!any) return {};
  const Rational scale = la_exact_power_of_two(-top);
  double sum = 0.0;
  for (const auto& row : Y)
    for (const Rational& y : row) {
      const double d = (y * scale).to_double();
      sum += d * d;
    }
  return {libm::libm_sqrt(sum), top};
}

// a / b for two norms, as a double (0 or inf beyond the floats).
double ratio(const ScaledNorm& a, const ScaledNorm& b) {
  return std::ldexp(a.m / b.m, static_cast<int>(std::clamp(a.e - b.e, -4000L, 4000L)));
}

// Every entry of Y rounded to the nearest multiple of 2^(e - bits), e the rough exponent of the
// largest: the same relative precision for the whole matrix, on one power of two.
RationalMatrix rounded(const RationalMatrix& Y, int bits) {
  long top = 0;
  bool any = false;
  for (const auto& row : Y)
    for (const Rational& y : row)
      if (!y.is_zero()) {
        const long e = rough_exponent(y);
        top = any ? std::max(top, e) : e;
        any = true;
      }
  if (!any) return Y;
  const long g = top - bits;
  RationalMatrix out = Y;
  Mpz a_num, a_den, q;
  for (auto& row : out)
    for (Rational& y : row) {
      if (y.is_zero()) continue;
      // y / 2^g = a_num / a_den, and its nearest integer floor((2 a_num + a_den) / (2 a_den)).
      const Mpz num = y.numerator(), den = y.denominator();
      if (g < 0) {
        mpz_mul_2exp(a_num.get(), num.get(), static_cast<mp_bitcnt_t>(-g));
        mpz_set(a_den.get(), den.get());
      } else {
        mpz_set(a_num.get(), num.get());
        mpz_mul_2exp(a_den.get(), den.get(), static_cast<mp_bitcnt_t>(g));
      }
      mpz_mul_2exp(a_num.get(), a_num.get(), 1);
      mpz_add(a_num.get(), a_num.get(), a_den.get());
      mpz_mul_2exp(a_den.get(), a_den.get(), 1);
      mpz_fdiv_q(q.get(), a_num.get(), a_den.get());
      y = Rational::from_mpz(q.get()) * la_exact_power_of_two(static_cast<std::int64_t>(g));
    }
  return out;
}

// The binary orders by which the last step of a settled iterate must grow it, at the least, beside
// 1 / shift. Along the vectors of its own value an iterate grows by 1 / |sigma_t^2 - shift|, which
// for a shift a few units in the last place of a float from sigma_t^2 (or nudged by 2^-60) is
// 2^50 / shift or more; along those of any value that the callers keep apart from sigma_t (by 1e-9
// of itself, or 2e-9 in the square) it grows by 2^29 / shift at most. A start with no part along
// its own vector (the rounded x_i = 1 / (i + 1), normalised, is orthogonal to (1, -2, 0) exactly,
// and to (-1, 0, 3) but for its rounding) stays among the others, which no step can leave; this
// growth tells the two apart.
constexpr std::int64_t kOwnGrowth = 40;

// The vector for `shift` by inverse iteration from `x`, kept orthogonal to `found`: nothing where
// the start lies in their span or the last step shows the iterate to lie along another value's
// vectors.
py::PyResultOf<std::optional<std::vector<double>>> vector_from(const ExactShiftedFactors& factors,
                                                                const Rational& shift, std::vector<double> x,
                                                                const std::vector<std::vector<double>>& found) {
  using Result = std::optional<std::vector<double>>;
  if (!orthonormalised(x, found)) return Result();
  std::int64_t growth = 0;
  for (int step = 0; step < kMostInverseSteps; ++step) {
    const auto b = exact_of(x);
    if (!b) return std::unexpected(py::other_error("no number"));
    QV_TRY(y, la_solve_shifted_exactly_sized(factors, *b));
    if (!y) return std::unexpected(py::other_error("zero iterate"));
    if (!orthonormalised(y->direction, found)) return std::unexpected(py::other_error("iterate in the span"));
    // x has unit length, so its largest entry lies within a factor of 4 of 1.
    growth = y->exponent;
    const bool settled = y->direction == x || negated(y->direction) == x;
    x = std::move(y->direction);
    if (settled) break;
  }
  if (growth + la_rough_binary_exponent(shift) < kOwnGrowth) return Result();
  return Result(std::move(x));
}

py::PyResultOf<std::vector<std::vector<double>>> right_vectors_of(const RationalMatrix& G,
                                                                 const std::vector<Rational>& shifts) {
  const std::size_t n = G.size();
  std::vector<std::vector<double>> found;
  for (std::size_t t = 0; t < shifts.size(); ++t) {
    QV_TRY(factors, shifted_factors(G, shifts[t]));
    if (!factors) return std::unexpected(py::other_error("singular shift"));
    // A start with no zero entry and no simple relation to the others: 1 / (i + t + 1); where that
    // settles on another value's vectors, each unit vector in turn (the largest entry of the vector
    // sought is at least 1 / sqrt(n), so one of them has a part along it).
    std::optional<std::vector<double>> vector;
    for (std::size_t start = 0; !vector && start <= n; ++start) {
      std::vector<double> x(n, 0.0);
      if (start == 0) {
        for (std::size_t i = 0; i < n; ++i) x[i] = 1.0 / static_cast<double>(i + t + 1);
      } else {
        x[start - 1] = 1.0;
      }
      QV_TRY(from_start, vector_from(*factors, shifts[t], std::move(x), found));
      vector = std::move(from_start);
    }
    if (!vector) return std::unexpected(py::other_error("no vector of its own value"));
    found.push_back(std::move(*vector));
  }
  return found;
}

}  // namespace

py::PyResultOf<std::vector<std::vector<double>>> la_exact_right_singular_vectors(const RationalMatrix& E,
                                                                               const std::vector<Rational>& shifts) {
  // The vectors depend on E only through G, which a reordering of E's rows leaves as it is.
  const RationalMatrix G = gram(E);
  return la_remembered(&SpectrumMemo::right_vectors, std::pair(G, shifts), [&] { return right_vectors_of(G, shifts); });
}

py::PyResultOf<std::optional<RationalMatrix>> la_exact_polar_factor(const RationalMatrix& E, int bits) {
  using Result = std::optional<RationalMatrix>;
  const std::size_t n = E.size();
  RationalMatrix X = E;
  bool scaling = true;
  bool last = false;
  for (int step = 0; step < kNewtonSteps; ++step) {
    QV_TRY(factors, la_factor_shifted_exactly(X, Rational(0)));
    if (!factors) return Result();
    RationalMatrix inverse_transposed(n, std::vector<Rational>(n));
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<Rational> unit(n, Rational(0));
      unit[j] = Rational(1);
      QV_TRY(column, la_solve_shifted_exactly_rational(*factors, unit));
      // Column j of X^-1 is row j of X^-T.
      inverse_transposed[j] = std::move(column);
    }
    Rational z(1);
    if (scaling) {
      // z = sqrt(|X^-1|_F / |X|_F), its power of two taken apart so that it may lie beyond the floats.
      const ScaledNorm size = frobenius(X), inverse_size = frobenius(inverse_transposed);
      if (!(size.m > 0.0) || !(inverse_size.m > 0.0)) return Result();
      const long apart = inverse_size.e - size.e;
      const long half = apart >= 0 ? apart / 2 : -((-apart + 1) / 2);
      const double share = std::ldexp(inverse_size.m / size.m, static_cast<int>(apart - 2 * half));
      auto zeta = py::float_as_ratio(libm::libm_sqrt(share));
      if (!zeta || zeta->is_zero()) return Result();
      z = *zeta * la_exact_power_of_two(half);
    }
    const Rational half = Rational::from_small_canonical(1, 2);
    const Rational inverse_z = Rational(1) / z;
    RationalMatrix next(n, std::vector<Rational>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) next[i][j] = (z * X[i][j] + inverse_z * inverse_transposed[i][j]) * half;
    next = rounded(next, bits);
    RationalMatrix moved(n, std::vector<Rational>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) moved[i][j] = next[i][j] - X[i][j];
    const ScaledNorm change = frobenius(moved), size = frobenius(next);
    if (!(size.m > 0.0)) return Result();
    X = std::move(next);
    if (last) {
      // The factor's entries are at most 1 and known to about 2^-bits: one below 2^(16 - bits) has
      // no digit of its own (the off-diagonal of the identity, for a symmetric positive definite E).
      const Rational floor = la_exact_power_of_two(16 - bits);
      for (auto& row : X)
        for (Rational& x : row)
          if (compare(x.abs(), floor) < 0) x = Rational(0);
      return Result(std::move(X));
    }
    const double relative = change.m == 0.0 ? 0.0 : ratio(change, size);
    if (relative < kScalingEnd) scaling = false;
    // Quadratic convergence: one more step takes a move of 2^-(bits/2) to the rounding itself. The
    // move is compared by its power of two: 2^-(bits/2) is below the floats from 2100 bits on.
    if (!scaling && (change.m == 0.0 || change.e - size.e < -(bits / 2))) last = true;
  }
  return Result();
}

}  // namespace qv::la
