// Exact inverse iteration for right singular vectors and Newton's iteration for the polar factor,
// both on exact rationals. The floats come in only where a result is rounded: an iterate of the
// inverse iteration (so that no solve works on longer integers than the first) and a Newton iterate
// (to a fixed number of bits below its largest entry, so that its integers stay as long as the
// precision asked for, however many steps are taken).
//
// A Newton iterate is formed from X^-T and rounded on integers over one denominator, never reduced
// (a gcd of long integers for every entry cost more than the solves): the rounding and the norms
// read each entry's value, which no fraction changes, and a scale from the largest entry in lowest
// terms, which only the few entries in the top binade are reduced to find. So every iterate is the
// number that canonical rationals give, and so is every answer.
#include "exact/kernels_svd_exact.hpp"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "libm/libm.hpp"
#include "exact/exact_matrix.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "exact/kernels_exact_inverse_iteration.hpp"
#include "exact/request_memo.hpp"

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

// |Y|_F as m 2^e (m a double near 1, or 0): each entry taken at the scale of the largest, so that
// the inverse of a nearly singular iterate, with entries beyond the floats (1e340 for sigma_n of
// 1e-340), is measured as surely as the iterate.
struct ScaledNorm {
  double m = 0.0;
  std::int64_t e = 0;
};

ScaledNorm frobenius(const RationalMatrix& Y) {
  std::int64_t top = 0;
  bool any = false;
  for (const auto& row : Y)
    for (const Rational& y : row)
      if (!y.is_zero()) {
        top = any ? std::max(top, la_rough_binary_exponent(y)) : la_rough_binary_exponent(y);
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
  return la_times_power_of_two(a.m / b.m, static_cast<int>(std::clamp<std::int64_t>(a.e - b.e, -4000, 4000)));
}

// la_rough_binary_exponent of num / den in lowest terms.
std::int64_t rough_exponent_in_lowest_terms(const Mpz& num, const Mpz& den) {
  Mpz common, reduced_num, reduced_den;
  mpz_gcd(common.get(), num.get(), den.get());
  mpz_divexact(reduced_num.get(), num.get(), common.get());
  mpz_divexact(reduced_den.get(), den.get(), common.get());
  return la_rough_binary_exponent(reduced_num, reduced_den);
}

// The largest la_rough_binary_exponent of the nonzero entries of Y = num / den in lowest terms,
// where rounded and frobenius place their scale; nothing where every entry is 0.
std::optional<std::int64_t> largest_rough_exponent(const IntegerRows& Y) {
  // The rough exponent of any fraction of y, in lowest terms or not, is F or F + 1 for F =
  // floor(log2 |y|), a property of the value. So the largest is F_max or F_max + 1, and only an
  // entry at F_max can reach F_max + 1: those few, not all, need their lowest terms.
  Mpz scratch;
  std::vector<std::vector<std::optional<std::int64_t>>> floors(Y.num.size());
  std::optional<std::int64_t> highest;
  for (std::size_t i = 0; i < Y.num.size(); ++i)
    for (const Mpz& y : Y.num[i]) {
      floors[i].push_back(std::nullopt);
      if (y.sign() == 0) continue;
      const std::int64_t f = la_floor_log2(y, Y.den, scratch);
      floors[i].back() = f;
      highest = highest ? std::max(*highest, f) : f;
    }
  if (!highest) return std::nullopt;
  for (std::size_t i = 0; i < Y.num.size(); ++i)
    for (std::size_t j = 0; j < Y.num[i].size(); ++j)
      if (floors[i][j] == highest && rough_exponent_in_lowest_terms(Y.num[i][j], Y.den) > *highest) return *highest + 1;
  return highest;
}

}  // namespace

RationalMatrix la_rounded_below_largest(const IntegerRows& Y, int bits) {
  RationalMatrix out(Y.num.size());
  for (std::size_t i = 0; i < Y.num.size(); ++i) out[i].resize(Y.num[i].size());
  const std::optional<std::int64_t> top = largest_rough_exponent(Y);
  if (!top) return out;
  const std::int64_t g = *top - bits;
  const Rational unit = la_exact_power_of_two(g);
  // y / 2^g = a_num / a_den, and its nearest integer floor((2 a_num + a_den) / (2 a_den)).
  Mpz a_den, twice_den, a_num, q;
  if (g < 0)
    mpz_set(a_den.get(), Y.den.get());
  else
    mpz_mul_2exp(a_den.get(), Y.den.get(), static_cast<mp_bitcnt_t>(g));
  mpz_mul_2exp(twice_den.get(), a_den.get(), 1);
  for (std::size_t i = 0; i < Y.num.size(); ++i)
    for (std::size_t j = 0; j < Y.num[i].size(); ++j) {
      const Mpz& y = Y.num[i][j];
      if (y.sign() == 0) continue;
      mpz_mul_2exp(a_num.get(), y.get(), static_cast<mp_bitcnt_t>(g < 0 ? 1 - g : 1));
      mpz_add(a_num.get(), a_num.get(), a_den.get());
      mpz_fdiv_q(q.get(), a_num.get(), twice_den.get());
      out[i][j] = Rational::from_mpz(q.get()) * unit;
    }
  return out;
}

namespace {

// frobenius of num / den over one denominator, the same numbers: each entry's double at the scale
// of the largest is rounded once from the exact value, whatever its fraction.
ScaledNorm frobenius(const IntegerRows& Y) {
  const std::optional<std::int64_t> top = largest_rough_exponent(Y);
  if (!top) return {};
  Mpz den, num;
  if (*top >= 0) mpz_mul_2exp(den.get(), Y.den.get(), static_cast<mp_bitcnt_t>(*top));
  double sum = 0.0;
  for (const auto& row : Y.num)
    for (const Mpz& y : row) {
      if (y.sign() == 0) continue;
      double d;
      if (*top >= 0) {
        d = py::ratio_to_double(y.get(), den.get());
      } else {
        mpz_mul_2exp(num.get(), y.get(), static_cast<mp_bitcnt_t>(-*top));
        d = py::ratio_to_double(num.get(), Y.den.get());
      }
      sum += d * d;
    }
  return {libm::libm_sqrt(sum), *top};
}

// (z X + Y / z) / 2 over one denominator, not in lowest terms: with z = a / b, X = M / d over X's
// common denominator and Y = N / e, it is (a^2 e M + b^2 d N) / (2 a b d e).
IntegerRows newton_mean(const Rational& z, const RationalMatrix& X, const IntegerRows& Y) {
  const IntegerRows M = la_on_common_denominator(X);
  const Mpz a = z.numerator(), b = z.denominator();
  Mpz left, right;
  mpz_mul(left.get(), a.get(), a.get());
  mpz_mul(left.get(), left.get(), Y.den.get());
  mpz_mul(right.get(), b.get(), b.get());
  mpz_mul(right.get(), right.get(), M.den.get());
  IntegerRows out;
  out.num.resize(M.num.size());
  for (std::size_t i = 0; i < M.num.size(); ++i) {
    out.num[i].resize(M.num[i].size());
    for (std::size_t j = 0; j < M.num[i].size(); ++j) {
      mpz_mul(out.num[i][j].get(), left.get(), M.num[i][j].get());
      mpz_addmul(out.num[i][j].get(), right.get(), Y.num[i][j].get());
    }
  }
  mpz_mul(out.den.get(), a.get(), b.get());
  mpz_mul(out.den.get(), out.den.get(), M.den.get());
  mpz_mul(out.den.get(), out.den.get(), Y.den.get());
  mpz_mul_2exp(out.den.get(), out.den.get(), 1);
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

// What inverse iteration from one start found: the vector, or nothing, and then whether another
// start may find it (the start lay in the span of the vectors found, or settled along another
// value's vectors) or none can (an iterate was no number, 0, or in that span).
struct StartSearch {
  std::optional<std::vector<double>> vector;
  bool hopeless = false;
};

// The vector for `shift` by inverse iteration from `x`, kept orthogonal to `found`.
py::PyResultOf<StartSearch> vector_from(const ExactShiftedFactors& factors, const Rational& shift,
                                        std::vector<double> x, const std::vector<std::vector<double>>& found) {
  const StartSearch another{}, hopeless{std::nullopt, true};
  if (!orthonormalised(x, found)) return another;
  std::int64_t growth = 0;
  for (int step = 0; step < kMostInverseSteps; ++step) {
    const auto b = exact_of(x);
    if (!b) return hopeless;
    QV_TRY(y, la_solve_shifted_exactly_sized(factors, *b));
    if (!y) return hopeless;
    if (!orthonormalised(y->direction, found)) return hopeless;
    // x has unit length, so its largest entry lies within a factor of 4 of 1.
    growth = y->exponent;
    const bool settled = y->direction == x || negated(y->direction) == x;
    x = std::move(y->direction);
    if (settled) break;
  }
  // A shift of 0 (the root 0 itself) is factored moved to 2^-120 of G's trace, so the vectors sought
  // grow by the inverse of that alone, which no bound on the shift tells from the others' growth.
  if (!shift.is_zero() && growth + la_rough_binary_exponent(shift) < kOwnGrowth) return another;
  return StartSearch{std::move(x), false};
}

py::PyResultOf<std::optional<std::vector<std::vector<double>>>> right_vectors_of(const RationalMatrix& G,
                                                                                const std::vector<Rational>& shifts) {
  using Result = std::optional<std::vector<std::vector<double>>>;
  const std::size_t n = G.size();
  std::vector<std::vector<double>> found;
  for (std::size_t t = 0; t < shifts.size(); ++t) {
    QV_TRY(factors, shifted_factors(G, shifts[t]));
    if (!factors) return Result();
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
      if (from_start.hopeless) return Result();
      vector = std::move(from_start.vector);
    }
    if (!vector) return Result();
    found.push_back(std::move(*vector));
  }
  return Result(std::move(found));
}

// X (3 I - X^T X) / 2 over one denominator, not in lowest terms: with X = M / d it is
// M (3 d^2 I - M^T M) / (2 d^3). A Newton-Schulz step, for an X near orthogonal: it converges as
// fast as Newton's step there, with two products in place of an exact inverse. Each product of
// integers charges the work of their limbs, as the exact solves do.
py::PyResultOf<IntegerRows> newton_schulz(const RationalMatrix& X) {
  const IntegerRows M = la_on_common_denominator(X);
  const std::size_t n = M.num.size();
  const auto charge = [](const Mpz& a, const Mpz& b) {
    return py::work_step_many(1 + mpz_size(a.get()) + mpz_size(b.get()));
  };
  Mpz d2;
  mpz_mul(d2.get(), M.den.get(), M.den.get());
  std::vector<std::vector<Mpz>> C(n, std::vector<Mpz>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t l = 0; l < n; ++l) {
        if (!charge(M.num[l][i], M.num[l][j])) return std::unexpected(py::work_limit_error());
        mpz_submul(C[i][j].get(), M.num[l][i].get(), M.num[l][j].get());
      }
      if (i == j) mpz_addmul_ui(C[i][j].get(), d2.get(), 3);
    }
  IntegerRows out;
  out.num.assign(n, std::vector<Mpz>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t l = 0; l < n; ++l) {
        if (!charge(M.num[i][l], C[l][j])) return std::unexpected(py::work_limit_error());
        mpz_addmul(out.num[i][j].get(), M.num[i][l].get(), C[l][j].get());
      }
  mpz_mul(out.den.get(), d2.get(), M.den.get());
  mpz_mul_2exp(out.den.get(), out.den.get(), 1);
  return out;
}

}  // namespace

py::PyResultOf<std::optional<std::vector<std::vector<double>>>> la_exact_right_singular_vectors(
    const RationalMatrix& E, const std::vector<Rational>& shifts) {
  // The vectors depend on E only through G, which a reordering of E's rows leaves as it is.
  const RationalMatrix G = la_exact_gram(E, true);
  return la_remembered(&RequestMemo::right_vectors, std::pair(G, shifts), [&] { return right_vectors_of(G, shifts); });
}

py::PyResultOf<std::optional<RationalMatrix>> la_exact_polar_factor(const RationalMatrix& E, int accuracy,
                                                                   int most_bits) {
  using Result = std::optional<RationalMatrix>;
  const std::size_t n = E.size();
  RationalMatrix X = E;
  bool scaling = true;
  bool last = false;
  for (int step = 0; step < kNewtonSteps; ++step) {
    RationalMatrix next;
    if (scaling) {
      QV_TRY(factors, la_factor_shifted_exactly(X, Rational(0)));
      if (!factors) return Result();
      QV_TRY(inverse_transposed, la_inverse_shifted_exactly(*factors));
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) std::swap(inverse_transposed.num[i][j], inverse_transposed.num[j][i]);
      // z = sqrt(|X^-1|_F / |X|_F), its power of two taken apart so that it may lie beyond the floats.
      const ScaledNorm size = frobenius(X), inverse_size = frobenius(inverse_transposed);
      if (!(size.m > 0.0) || !(inverse_size.m > 0.0)) return Result();
      const std::int64_t apart = inverse_size.e - size.e;
      const std::int64_t half = la_half_exponent(apart);
      const double share = la_times_power_of_two(inverse_size.m / size.m, static_cast<int>(apart - 2 * half));
      auto zeta = py::float_as_ratio(libm::libm_sqrt(share));
      if (!zeta || zeta->is_zero()) return Result();
      const Rational z = *zeta * la_exact_power_of_two(half);
      const double log2_z = static_cast<double>(half) + libm::libm_log2(libm::libm_sqrt(share));
      // The mean's singular values (z s + 1 / (z s)) / 2 are at least 1 and at most the larger of
      // z |X|_F and |X^-1|_F / z; the rounding of its n^2 entries, each within half a unit 2^-b of
      // its largest, over some 20 steps, moves the factor by less than 2^-accuracy at b = accuracy
      // + the binary orders of that bound + 9.
      const double largest = std::fmax(static_cast<double>(size.e) + libm::libm_log2(size.m) + log2_z,
                                       static_cast<double>(inverse_size.e) + libm::libm_log2(inverse_size.m) - log2_z);
      const double bits = std::min<double>(most_bits, accuracy + std::ceil(std::fmax(largest, 0.0)) + 9);
      next = la_rounded_below_largest(newton_mean(z, X, inverse_transposed), static_cast<int>(bits));
    } else {
      // Near orthogonal (the scaled steps moved it by less than a hundredth), X takes Newton-Schulz
      // steps, whose singular values stay within a hundredth of 1: a rounding moves the factor by
      // its own size.
      QV_TRY(product, newton_schulz(X));
      next = la_rounded_below_largest(product, std::min(most_bits, accuracy + 9));
    }
    RationalMatrix moved(n, std::vector<Rational>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) moved[i][j] = next[i][j] - X[i][j];
    const ScaledNorm change = frobenius(moved), next_size = frobenius(next);
    if (!(next_size.m > 0.0)) return Result();
    X = std::move(next);
    if (last) {
      // The factor's entries are at most 1: one below 2^(16 - most_bits) has no digit of its own
      // (the off-diagonal of the identity, for a symmetric positive definite E).
      const Rational floor = la_exact_power_of_two(16 - most_bits);
      for (auto& row : X)
        for (Rational& x : row)
          if (compare(x.abs(), floor) < 0) x = Rational(0);
      return Result(std::move(X));
    }
    const double relative = change.m == 0.0 ? 0.0 : ratio(change, next_size);
    if (relative < kScalingEnd) scaling = false;
    // Quadratic convergence: one more step takes a move of 2^-(accuracy/2) to 2^-accuracy. The move
    // is compared by its power of two: 2^-(accuracy/2) is below the floats from 2100 bits on.
    if (!scaling && (change.m == 0.0 || change.e - next_size.e < -(accuracy / 2))) last = true;
  }
  return Result();
}

}  // namespace qv::la
