// The extreme eigenpair iteration and the eigenvector sign convention. The iteration is guarded on
// both sides: the general spectrum (the one the general eigenvalue capability answers) decides
// beforehand whether one real eigenvalue is strictly extreme, and a polished pair is accepted only
// when it agrees with that spectrum and has a tiny residual. Where the entries span many decades
// (graded and triangular matrices), the eigenvalue is held to its own size on A's exact
// characteristic polynomial, the eigenvector to each entry's own size, and the extreme one is told
// from the others exactly. A pair of ordinary size that is already right is returned as the
// iteration and polishing found it, bit for bit. Every iterate is sign-fixed, so the iterates of a
// negative extreme eigenvalue do not alternate and the step test ends their iteration as it does
// for a positive one.
#include "procedures/eigen/kernels_eigenpair.hpp"

#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exact/componentwise_residual.hpp"
#include "reading/eigen_access.hpp"
#include "procedures/eigen/eigen_exact_spectrum.hpp"
#include "exact/exact_polynomial.hpp"
#include "procedures/eigen/eigen_scaling.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "procedures/eigen/general_spectrum.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/eigen/kernels_eigen_balance.hpp"
#include "procedures/eigen/kernels_eigen_qr.hpp"
#include "exact/kernels_exact_inverse_iteration.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/eigen/kernels_lu_solver.hpp"
#include "exact/kernels_triangular_eigenpair.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "pympf/mpf.hpp"

namespace qv::la {
namespace {

using eigen_access::at_least_one;
using eigen_access::complex_of;
using eigen_access::modulus;
using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// Extreme and next modulus this close (relative to the larger of the two) or closer: no single
// extreme. Relative to the pair itself, not to |A|: the iteration's rate is the ratio of the two, so a
// graded or triangular matrix whose extreme eigenvalues lie far below its largest entry converges
// as readily as one of ordinary size.
constexpr double kGapTolerance = 1e-6;
// The polished eigenvalue is kept where its Newton step on the exact characteristic polynomial is
// within this of itself; beyond, the quotient x . A x has cancelled (an eigenvalue far below |A|,
// whose eigenvector pairs entries far apart in size) and the root of that polynomial near it is
// taken instead, to its last bit.
constexpr double kOwnSizeTolerance = 0x1p-40;
// Steps of inverse iteration with a shift this close to that root (relative), for the eigenvector
// that belongs to it: at the root itself A - root I may be exactly singular (a triangular A), and the
// solver's stand-in for a zero pivot, relative to |A|, would swamp an eigenvector entry far below 1.
constexpr int kRootPolishingSteps = 2;
constexpr double kRootShiftOffset = 0x1p-40;
// A pair whose componentwise backward error exceeds this (or with a subnormal entry) is polished
// further by inverse iteration in exact arithmetic, one step at a time and at most
// kEntryPolishingSteps times, with the shift kRootShiftOffset from its eigenvalue. Exact, because
// the float solve forms a small entry as the difference of two large ones (partial pivoting on a
// triangular A) and leaves it at rounding size; solved exactly, an entry that should be 0 or far
// below 1 shrinks by about 1e-12 a step until it has its own digits or underflows. A - shift I is
// factored once, fraction-free, and every step rounds its solution to floats, so that no step works
// on longer integers than the first: the cost is bounded by the entries' exponent range, not by the
// steps.
constexpr double kComponentwiseTolerance = 0x1p-40;
constexpr int kEntryPolishingSteps = 40;
// An accepted pair is an eigenpair of a matrix within this of A entry by entry.
constexpr double kComponentwiseAcceptance = 1e-9;
// One start vector's iteration ends when an iterate moves less than this (absolute, unit vectors).
constexpr double kStepTolerance = 1e-10;
constexpr int kIterationCap = 20000;
// Halvings of a radius between two moduli that the refusal of a too narrow gap makes. The moduli
// come from the general spectrum, whose values each pass a Newton step of 1e-12 of themselves on the
// exact polynomial or are its proved roots, so two that lie further apart than that are parted by
// the first circle, midway; the few more allow for a value some way off. Each is an exact count,
// which on a 10 x 10 mixing entries of 1e-300 and 1e300 costs a tenth of a second: halving until
// the floats no longer part the radius took thirty or more of them for two moduli 1e-300 of
// themselves apart, which no float circle parts.
constexpr int kCloseGapHalvings = 4;
// The size of an exact polynomial, in bits of its coefficients, beyond which two moduli closer than
// the floats part are not told apart at high precision (parted_extreme_moduli).
constexpr std::size_t kPartedBits = 65536;
// Two extreme moduli within this of each other (relative) are closer than kIterationCap steps
// separate: the other part shrinks by (1 - 1e-4)^20000, to some 13 % of itself.
constexpr double kUnseparatedRatio = 1e-4;
// Shifted inverse iteration converges in one or two steps from a good shift; four leave no doubt.
constexpr int kPolishingSteps = 4;
// Acceptance, relative to max(1, |A|_F): the polished eigenvalue against the QR one, and |A v - mu v|.
constexpr double kEigenvalueTolerance = 1e-8;
constexpr double kResidualTolerance = 1e-12;
// Below this a subnormal keeps fewer than 30 bits, the window in which the exact eigenpair is sought.
constexpr double kFewBitsBelow = 0x1p-1044;
// An accepted eigenvalue within this many units in its last place of the root is answered as found.
constexpr int kKeptUnits = 4;

// abs(complex(z)): the key of the extreme eigenvalue.
Value magnitude_key() {
  return py::make_function([](std::span<const Value> args) { return modulus(py::py_arg(args, 0)); });
}

// [x[i] - y[i] for i in range(n)] or [a - mu * b for a, b in zip(x, y)].
PyResult difference_list(const Value& x, const Value& y, const Value* factor) {
  const auto& xs = py::seq_record(x).items;
  const auto& ys = py::seq_record(y).items;
  std::vector<Value> differences;
  differences.reserve(std::min(xs.size(), ys.size()));
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    Value subtrahend = ys[i];
    if (factor != nullptr) {
      QV_TRY(scaled, py::py_mul(*factor, ys[i]));
      subtrahend = std::move(scaled);
    }
    QV_TRY(d, py::py_sub(xs[i], subtrahend));
    differences.push_back(std::move(d));
  }
  return py::make_list(std::move(differences));
}

// x . A x / (x . x).
PyResult rayleigh_quotient(const Value& A, const Value& x) {
  QV_TRY(Ax, la_multiply_matrix_vector(A, x));
  QV_TRY(numerator, la_dot_product(x, Ax));
  QV_TRY(denominator, la_dot_product(x, x));
  return py::py_truediv(numerator, denominator);
}

// The three start vectors: 1 + i / (2n), increasing; (-1)^i (i + 1), alternating; the first unit vector.
PyResultOf<std::vector<Value>> start_vectors(std::int64_t n) {
  std::vector<Value> rising, alternating, unit;
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(denominator, py::py_mul(Value::float64(2.0), Value::int64(n)));
    QV_TRY(fraction, py::py_truediv(Value::int64(i), denominator));
    QV_TRY(s1, py::py_add(Value::float64(1.0), fraction));
    rising.push_back(std::move(s1));
    QV_TRY(sign, py::py_pow(Value::float64(-1.0), Value::int64(i)));
    QV_TRY(size, py::py_add(Value::int64(i), Value::int64(1)));
    QV_TRY(s2, py::py_mul(sign, size));
    alternating.push_back(std::move(s2));
    unit.push_back(Value::float64(i == 0 ? 1.0 : 0.0));
  }
  return std::vector<Value>{py::make_list(std::move(rising)), py::make_list(std::move(alternating)),
                            py::make_list(std::move(unit))};
}


// Whether the extreme modulus and the next one in the ascending list of moduli, top and next, lie
// more than kGapTolerance of `size` apart; of the larger of the two where `size` is nothing.
PyResultOf<bool> is_separated(const Value& moduli, bool is_max, const std::optional<Value>& size = std::nullopt) {
  const auto& m = py::seq_record(moduli).items;
  const Value& top = is_max ? m[m.size() - 1] : m[0];
  const Value& next = is_max ? m[m.size() - 2] : m[1];
  QV_TRY(gap, py::py_sub(top, next));
  QV_TRY(gap_size, py::py_abs(gap));
  QV_TRY(larger, eigen_access::extreme_of({top, next}, true));
  QV_TRY(tolerance, py::py_mul(Value::float64(kGapTolerance), size.value_or(larger)));
  QV_TRY(too_close, py::py_le(gap_size, tolerance));
  return !too_close;
}

// x <- normalize(op(x)) until an iterate moves less than the step tolerance or the cap is reached.
PyResult iterate_from(const Value& op, const Value& start) {
  QV_TRY(x, la_normalize_vector(start));
  for (int step = 0; step < kIterationCap; ++step) {
    const Value argument[] = {x};
    QV_TRY(image, py::py_call(op, argument));
    QV_TRY(y, la_normalize_vector(image));
    QV_TRY(moved, difference_list(x, y, nullptr));
    QV_TRY(distance, la_compute_vector_norm(moved));
    x = std::move(y);
    QV_TRY(settled, py::py_lt(distance, Value::float64(kStepTolerance)));
    if (settled) break;
  }
  return x;
}

// |v| for the iterates: a nearly singular solve returns entries whose squares leave the floats (1e160
// and beyond, or below 1e-160), where the plain norm is infinite or 0. Beyond 2^450 either way the
// norm is formed on v scaled by a power of two (as the eigen capabilities scale a matrix) and scaled
// back, which gives the plain norm's bits wherever the plain form is exact; in between the plain
// norm is used as it is.
PyResult length_without_overflow(const Value& v) {
  QV_TRY(entries, py::py_iter_collect(v));
  double largest = 0.0;
  for (const Value& x : entries)
    if (x.is(py::ValueKind::Float) && std::isfinite(x.float_value()))
      largest = std::max(largest, std::fabs(x.float_value()));
  constexpr double kSafeLow = float_range::power(-float_range::kIterateNormBand);
  constexpr double kSafeHigh = float_range::power(float_range::kIterateNormBand);
  if (largest == 0.0 || (largest >= kSafeLow && largest <= kSafeHigh)) return la_compute_vector_norm(v);
  QV_TRY(e, eigen_scaling::largest_exponent(py::make_list({py::make_list(entries)})));
  QV_TRY(scaled, eigen_scaling::scaled_list(py::make_list(std::move(entries)), -e));
  QV_TRY(size, la_compute_vector_norm(scaled));
  return eigen_scaling::times_power_of_two(size, e);
}

// S = 2^a 5^b, the scale of c's roots that its coefficients show (c_k carries S^(n-k) where c is the
// polynomial of a matrix of decimals times S); nothing where it holds no power of 5.
std::optional<py::Rational> root_scale(const std::vector<py::Rational>& c) {
  const std::int64_t n = static_cast<std::int64_t>(c.size()) - 1;
  std::int64_t scale[2] = {0, 0};
  for (int p = 0; p < 2; ++p) {
    std::optional<std::int64_t> least;
    for (std::int64_t k = 0; k < n; ++k) {
      if (c[static_cast<std::size_t>(k)].is_zero()) continue;
      const py::Rational& ck = c[static_cast<std::size_t>(k)];
      const std::int64_t v = p == 0 ? la_exponent_of_two(ck) : la_exponent_of_five(ck);
      // floor(v / (n - k)), the largest power of the prime whose (n - k)-th power divides c_k.
      const std::int64_t share = v >= 0 ? v / (n - k) : -((-v + n - k - 1) / (n - k));
      least = least ? std::min(*least, share) : share;
    }
    scale[p] = least.value_or(0);
  }
  if (scale[1] == 0) return std::nullopt;
  py::Mpz five_power;
  mpz_ui_pow_ui(five_power.get(), 5, static_cast<unsigned long>(scale[1] < 0 ? -scale[1] : scale[1]));
  const py::Rational five = py::Rational::from_mpz(five_power.get());
  return la_exact_power_of_two(scale[0]) * (scale[1] < 0 ? py::Rational(1) / five : five);
}

// A circle for the exact root count of the monic c, within a unit in the last place of r: S rho with
// rho a float and S the scale of c's roots (root_scale). The count's integers are then those of the
// unscaled matrix, where a circle of r itself carries the powers of 5 of a decimal scale such as
// 1e-250 into every coefficient. Any circle this close counts the same roots but those within 2^-52
// of r, which no tolerance of the iteration tells apart; where S is 1 (a matrix of ordinary
// decimals) or rho is no normal float, the circle is r.
PyResultOf<py::Rational> counting_radius(const std::vector<py::Rational>& c, double r) {
  QV_TRY(exact_r, py::float_as_ratio(r));
  const std::optional<py::Rational> S = root_scale(c);
  if (!S) return exact_r;
  const double rho = (exact_r / *S).to_double();
  if (!std::isfinite(rho) || std::fabs(rho) < float_range::kSmallestNormal) return exact_r;
  QV_TRY(exact_rho, py::float_as_ratio(rho));
  return exact_rho * *S;
}

// A circle strictly between the radii low < high, at the fraction `at` of the way from low, as short
// in digits as that allows: S t with t rounded to the fewest bits that keep it within a sixteenth of
// the quarter gap, so that a count between two moduli 1e-300 of themselves apart works on integers
// some thousand bits longer than a float circle's, not on the full length of the moduli found.
py::Rational counting_radius_between(const std::vector<py::Rational>& c, const py::Rational& low,
                                     const py::Rational& high, const py::Rational& at) {
  const py::Rational S = root_scale(c).value_or(py::Rational(1));
  const py::Rational t = (low + (high - low) * at) / S;
  const py::Rational quarter_gap = (high - low) / (py::Rational(4) * S);
  py::Mpq ratio;
  (t / quarter_gap).to_mpq(ratio.get());
  const long bits = static_cast<long>(mpz_sizeinbase(mpq_numref(ratio.get()), 2)) -
                    static_cast<long>(mpz_sizeinbase(mpq_denref(ratio.get()), 2)) + 6;
  pympf::BigFloat rounded(static_cast<mpfr_prec_t>(std::max(bits, 53L)));
  py::Mpq exact_t;
  t.to_mpq(exact_t.get());
  mpfr_set_q(rounded.get(), exact_t.get(), MPFR_RNDN);
  py::Mpq short_t;
  mpfr_get_q(short_t.get(), rounded.get());
  return py::Rational::from_mpq(short_t.get()) * S;
}

// The extreme modulus of c's roots and the next, where an exact count proves the extreme root single
// (and so real: a conjugate pair would put two beyond the circle): one root outside (is_max) or
// inside a circle that the moduli found at high precision place between the two. For two moduli
// closer than the floats part (a pair +-x and a tiny entry beside, their moduli 1e-50 to 1e-300 of
// themselves apart); a tie, exact or closer than 4096 bits resolve, leaves nothing. A precision
// whose two moduli lie within 2^-32 of its own rounding counts nothing, so that a tie costs only the
// roots.
struct PartedModuli {
  std::optional<std::pair<double, double>> pair;
  // Whether the moduli were found and the extreme two agree to the last precision tried: a tie, as
  // far as 4096 bits tell, where nothing else is known.
  bool tied = false;
};
PartedModuli parted_extreme_moduli(const std::vector<py::Rational>& c, bool is_max) {
  if (c.size() < 3) return {};
  // Past some 64k bits of coefficients (a 10 x 10 mixing 1e-300 and 1e300, whose float refusal
  // already takes most of a second) the counts at long circles cost up to a second more: such a
  // polynomial keeps the float refusal.
  std::size_t bits = 0;
  for (const py::Rational& ck : c) {
    py::Mpq q;
    ck.to_mpq(q.get());
    bits += mpz_sizeinbase(mpq_numref(q.get()), 2) + mpz_sizeinbase(mpq_denref(q.get()), 2);
  }
  if (bits > kPartedBits) return {};
  // A repeated root is one of the square-free part q = c / gcd(c, c'), about whose roots Aberth's
  // iteration converges quadratically (about a repeated one only linearly, at every precision). The
  // extreme root is single in c where the common part has no root on its side of the circle.
  ExactPolynomial common = la_poly_gcd(c, la_poly_derivative(c));
  la_poly_trim(common);
  ExactPolynomial q = c;
  if (common.size() > 1) {
    q = la_poly_divide(c, common).first;
    la_poly_trim(q);
  }
  const std::size_t n = q.size() - 1;
  // A single distinct root: every root has its modulus.
  if (q.size() < 3) return {std::nullopt, q.size() == 2};
  const std::size_t repeated = common.size() - 1;
  PartedModuli parted;
  long precision = 64;
  la_poly_visit_root_moduli(q, [&](const std::vector<py::Rational>& m) {
    precision *= 2;
    parted.tied = false;
    if (m.size() != n) return true;
    const py::Rational& top = is_max ? m[n - 1] : m[0];
    const py::Rational& next = is_max ? m[n - 2] : m[1];
    const py::Rational& low = is_max ? next : top;
    const py::Rational& high = is_max ? top : next;
    if (high.is_zero()) {
      parted.tied = true;
      return false;
    }
    py::Mpq gap;
    ((high - low) / high).to_mpq(gap.get());
    if (mpq_sgn(gap.get()) <= 0) {
      parted.tied = true;
      return false;
    }
    const long gap_bits = static_cast<long>(mpz_sizeinbase(mpq_denref(gap.get()), 2)) -
                          static_cast<long>(mpz_sizeinbase(mpq_numref(gap.get()), 2));
    if (gap_bits > precision - 32) {
      parted.tied = true;
      return false;
    }
    // Not midway: a circle of the two moduli's geometric mean (a pair +-x moved apart, whose product of
    // moduli is that of the circle's) leaves the Schur-Cohn count undecided.
    for (const py::Rational& at : {py::Rational::from_small_canonical(1, 4), py::Rational::from_small_canonical(3, 4)}) {
      const py::Rational radius = counting_radius_between(q, low, high, at);
      const std::optional<int> inside = la_poly_count_roots_within(q, radius);
      if (!inside) continue;
      if (*inside != static_cast<int>(is_max ? n - 1 : 1)) return false;
      if (repeated > 0) {
        const std::optional<int> common_inside = la_poly_count_roots_within(common, radius);
        if (!common_inside) continue;
        // The extreme root is a repeated one: a tie, whatever precision is tried.
        if (*common_inside != static_cast<int>(is_max ? repeated : 0)) {
          parted.tied = true;
          return true;
        }
      }
      parted.pair = std::pair<double, double>(top.to_double(), next.to_double());
      return true;
    }
    return false;
  });
  return parted;
}

// Whether exactly one root of c (monic, degree n >= 2) lies beyond a circle (is_max) or within one
// (the smallest), for some radius between `low` and `high` that halving the interval finds while the
// floats part it: that root is then real, since a conjugate pair would put two there, and strictly
// extreme.
bool single_extreme_root(const std::vector<py::Rational>& c, bool is_max, double low, double high) {
  const std::int64_t n = static_cast<std::int64_t>(c.size()) - 1;
  const std::int64_t wanted = is_max ? n - 1 : 1;
  for (int step = 0; step < kCloseGapHalvings; ++step) {
    const double middle = low / 2 + high / 2;
    if (!(low < middle && middle < high)) return false;
    auto radius = counting_radius(c, middle);
    if (!radius) return false;
    const std::optional<int> inside = la_poly_count_roots_within(c, *radius);
    if (!inside) return false;
    if (*inside == wanted) return true;
    if (*inside < wanted) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return false;
}

// Whether the other roots of c (monic, degree n) lie more than kGapTolerance of |lambda| inside
// (is_max) or outside a circle of |lambda|, counted exactly; nothing where the count cannot be made.
PyResultOf<std::optional<bool>> counted_apart(const std::vector<py::Rational>& c, double lambda, bool is_max,
                                               int e = 0) {
  const std::int64_t n = static_cast<std::int64_t>(c.size()) - 1;
  // A lambda subnormal as answered (lambda 2^e, c being the polynomial of A 2^-e) holds its root only
  // to its spacing (-1e-320's float is 1.1e-5 of it off), so its circle is wider (narrower) by the
  // units it is kept in. One subnormal only on the scale the iteration works on (-2.5e-321 of
  // [[6e-150, -2.5e-310], [-2.5e-310, 0]] scaled up by 2^497, -1e-471 as answered) gets none.
  const double answered = la_times_power_of_two(lambda, e);
  const double slack =
      answered != 0.0 && std::fabs(answered) < float_range::kSmallestNormal && std::fabs(lambda) < float_range::kSmallestNormal
          ? kSubnormalEigenvalueSlack
          : 0.0;
  const double radius = std::fabs(lambda) * (is_max ? 1 - kGapTolerance : 1 + kGapTolerance) + (is_max ? -slack : slack);
  QV_TRY(exact_radius, counting_radius(c, radius));
  const std::optional<int> inside = la_poly_count_roots_within(c, exact_radius);
  if (!inside) return std::optional<bool>();
  return std::optional<bool>(*inside == (is_max ? n - 1 : 1));
}

// Whether the extreme root of c and the next one both lie within `reach` of the radius `rho`,
// counted exactly: no root inside rho - reach and at least two inside rho + reach (the smallest), or
// at most n - 2 inside rho - reach and all n inside rho + reach (the largest). A reach beyond rho
// (two moduli far below a millionth of |A|) leaves no inner circle: none lies inside it.
bool extreme_two_within(const std::vector<py::Rational>& c, bool is_max, double rho, double reach) {
  const int n = static_cast<int>(c.size()) - 1;
  const double inner = rho - reach, outer = rho + reach;
  if (!(inner < rho && rho < outer && std::isfinite(outer))) return false;
  auto outer_radius = counting_radius(c, outer);
  if (!outer_radius) return false;
  std::optional<int> within_inner = 0;
  if (inner > 0.0) {
    auto inner_radius = counting_radius(c, inner);
    if (!inner_radius) return false;
    within_inner = la_poly_count_roots_within(c, *inner_radius);
  }
  const std::optional<int> within_outer = la_poly_count_roots_within(c, *outer_radius);
  if (!within_inner || !within_outer) return false;
  return is_max ? *within_inner <= n - 2 && *within_outer == n : *within_inner == 0 && *within_outer >= 2;
}

// How the floats found the extreme two moduli too close: within kGapTolerance of the larger of the
// two, or within kGapTolerance of max(1, |A|_F).
enum class GapMeasure { kOfThePair, kOfA };

// The refusal of a spectrum without one real, strictly extreme eigenvalue, in words true of A. Where
// the exact polynomial c shows the extreme one single and real (single_extreme_root about the extreme
// and next of the ascending `moduli`, on c's scale) and both lie within a ratio of 1 + 1e-4 of each
// other and within a millionth of `size` (max(1, |A|_F) on that scale), the words say so: the two
// are within the gap tolerance, and so close that the step budget does not separate them (at a ratio
// of 1 - 1e-4 the other eigenvector keeps some 13 % of its part after 20000 steps). Two farther
// apart but within a millionth of `size` are refused by that tolerance, and the words say that. A
// single real extreme root farther from the next (a graded matrix's smallest eigenvalue, 1e-170 of
// the next, both far below |A|) is one the iteration would separate at once: no run found its pair,
// and that is what is said. Where the floats show no single real extreme eigenvalue and the exact
// moduli show the two extreme ones equal (or c is not given: the floats' complex pair), there is
// none. Where the exact moduli are not sought (a polynomial too long for the search within the time
// a request has), the words say only what the floats showed, measured as `measure` says.
PyResult no_single_extreme(bool is_max, const std::vector<py::Rational>* c = nullptr, const Value* moduli = nullptr,
                           double size = 1.0, GapMeasure measure = GapMeasure::kOfThePair) {
  const std::string which = is_max ? "largest" : "smallest";
  const auto refusal = [](std::string text) -> PyResult { return std::unexpected(py::value_error(std::move(text))); };
  // A root at 0 is none of the largest two (where A has two nonzero roots) and leaves the circle
  // counts undecided: they are made on the polynomial of the nonzero roots.
  std::vector<py::Rational> nonzero;
  if (c != nullptr && is_max && !c->empty() && c->front().is_zero()) {
    std::size_t zeros = 0;
    while (zeros < c->size() && (*c)[zeros].is_zero()) ++zeros;
    nonzero.assign(c->begin() + static_cast<std::ptrdiff_t>(zeros), c->end());
    c = &nonzero;
  }
  bool tied = true;
  if (c != nullptr && c->size() >= 3) {
    // The extreme and next modulus, where the exact polynomial proves the extreme root single: parted
    // first at float circles about the float moduli, else at circles the roots found at high
    // precision place, for moduli closer than the floats part or a float spectrum that misplaced them.
    std::optional<std::pair<double, double>> pair;
    static const std::vector<Value> kNoModuli;
    const std::vector<Value>& m = moduli != nullptr ? py::seq_record(*moduli).items : kNoModuli;
    if (m.size() >= 2) {
      auto a = py::py_as_f64(is_max ? m[m.size() - 1] : m[0]);
      auto b = py::py_as_f64(is_max ? m[m.size() - 2] : m[1]);
      if (a && b && std::isfinite(*a) && std::isfinite(*b) && *a > 0.0 && *b > 0.0) {
        const double low = std::fmin(*a, *b) * (1 - 2 * kGapTolerance);
        const double high = std::fmax(*a, *b) * (1 + 2 * kGapTolerance);
        if (single_extreme_root(*c, is_max, low, high)) pair = std::pair<double, double>(*a, *b);
      }
    }
    if (!pair) {
      const PartedModuli parted = parted_extreme_moduli(*c, is_max);
      pair = parted.pair;
      tied = parted.tied;
    }
    if (pair && pair->first > 0.0 && pair->second > 0.0) {
      const double rho = pair->first / 2 + pair->second / 2;
      const double reach = std::fmin(kGapTolerance / 2 * size, kUnseparatedRatio / 2 * rho);
      if (extreme_two_within(*c, is_max, rho, reach))
        return refusal("the eigenvalue of " + which + " magnitude and the next one differ in magnitude by less than a " +
                       "millionth of the size of A, closer than the iteration separates within its " +
                       std::to_string(kIterationCap) + " steps, so the iteration does not converge");
      // Farther apart than the steps need, but within the tolerance against which the iteration's
      // answer is held to A's size: that tolerance is what refuses them.
      if (extreme_two_within(*c, is_max, rho, kGapTolerance / 2 * size))
        return refusal("the eigenvalue of " + which + " magnitude and the next one are distinct, but their magnitudes " +
                       "lie closer together than this capability's tolerance for telling them apart (a millionth of " +
                       "the size of A), so the iteration's eigenpair is not given");
      return refusal(std::string(kIterationNotConverged));
    }
  }
  if (!tied)
    return refusal("the eigenvalue of " + which + " magnitude and the next one differ in magnitude by at most a " +
                   (measure == GapMeasure::kOfThePair ? "millionth of their own size" : "millionth of the size of A") +
                   " (they may be equal, or a complex pair), so the iteration does not converge");
  return refusal("there is no single real eigenvalue of " + which + " magnitude, so the iteration does not converge");
}

bool has_subnormal_entry(const Value& v) {
  for (const Value& x : py::seq_record(v).items)
    if (x.is(py::ValueKind::Float) && x.float_value() != 0.0 &&
        std::fabs(x.float_value()) < float_range::kSmallestNormal)
      return true;
  return false;
}

// Steps x <- (A - shift I)^-1 x solved exactly, the solution divided exactly by its largest entry,
// rounded once entry by entry and then made a unit vector with the sign fixed. A - shift I is
// factored once, at the first step; a step gives nothing where it is exactly singular or an entry
// is no finite number.
class ExactInverseIteration {
 public:
  ExactInverseIteration(const Value& A, const Value& shift, FloatReading reading)
      : A_(A), shift_(shift), reading_(reading) {}

  PyResultOf<std::optional<Value>> step(const Value& x) {
    if (!factored_) {
      factored_ = true;
      const auto sigma = la_exact_number(shift_);
      const auto rows = la_exact_rows(A_, reading_);
      if (sigma && rows) {
        QV_TRY(factors, la_factor_shifted_exactly(*rows, *sigma));
        factors_ = std::move(factors);
      }
    }
    const auto b = la_exact_entries(x);
    if (!factors_ || !b) return std::optional<Value>();
    QV_TRY(y, la_solve_shifted_exactly(*factors_, *b));
    if (!y) return std::optional<Value>();
    std::vector<Value> rounded;
    for (const double e : *y) rounded.push_back(Value::float64(e));
    QV_TRY(unit, la_normalize_vector(py::make_list(std::move(rounded))));
    return std::optional<Value>(std::move(unit));
  }

 private:
  const Value& A_;
  const Value& shift_;
  FloatReading reading_;
  bool factored_ = false;
  std::optional<ExactShiftedFactors> factors_;
};

// la_is_extreme_root on one polynomial at kExtremeTolerance, each verdict kept for the run: every
// start and polish of an iteration asks it of the same few eigenvalues (thirteen times of one on a
// matrix of entries 1e-300 beside 1e300), and there one exact count costs a quarter of a second.
class ExtremeRootVerdicts {
 public:
  ExtremeRootVerdicts(const std::vector<py::Rational>& c, bool is_max) : c_(c), is_max_(is_max) {}
  bool operator()(double lambda) {
    for (const auto& [known, verdict] : verdicts_)
      if (known == lambda) return verdict;
    const bool verdict = la_is_extreme_root(c_, lambda, is_max_, kExtremeTolerance);
    verdicts_.emplace_back(lambda, verdict);
    return verdict;
  }

 private:
  const std::vector<py::Rational>& c_;
  bool is_max_;
  std::vector<std::pair<double, bool>> verdicts_;
};

// The polished pair (mu, x), or where mu is not right relative to itself the root of the exact
// characteristic polynomial c near the target (the QR eigenvalue; mu has cancelled, and may lie
// far from every root), else near mu, with x polished again for that root; then x polished until
// the pair is right entry by entry. A pair of ordinary size that is already right is returned
// unchanged.
PyResult with_own_size_eigenvalue(const Value& A, const Value& read, int e, const std::vector<py::Rational>& c,
                                  const Value& polished, double target, ExtremeRootVerdicts& is_extreme_root) {
  const auto& pair = py::tuple_items(polished);
  QV_TRY(mu, py::py_as_f64(pair[0]));
  // A polish that met a singular solve leaves NaN or infinity: acceptance rejects such a pair.
  if (!std::isfinite(mu)) return polished;
  QV_TRY(exact_mu, py::float_as_ratio(mu));
  const double step = la_relative_newton_step(c, exact_mu);
  double root = mu;
  Value x = pair[1];
  if (!(step >= 0.0 && step <= kOwnSizeTolerance)) {
    // The root near the target is taken unless only the one near mu is the extreme one (a QR
    // eigenvalue far off for a matrix of many decades, while the iterate is right).
    const std::optional<double> near_target = la_newton_refined_root(c, target);
    const std::optional<double> near_mu = la_newton_refined_root(c, mu);
    const auto extreme = [&](const std::optional<double>& r) {
      return r && is_extreme_root(*r);
    };
    const std::optional<double> chosen =
        extreme(near_target) || !extreme(near_mu) ? (near_target ? near_target : near_mu) : near_mu;
    if (chosen) root = *chosen;
  }
  const Value shift = Value::float64(root + std::fabs(root) * kRootShiftOffset);
  if (root != mu) {
    QV_TRY(repolished, la_polish_eigenpair(A, shift, x, kRootPolishingSteps));
    x = py::tuple_items(repolished)[1];
  }
  const Value eigenvalue = Value::float64(root);
  // Measured and stepped on the matrix as read, with the eigenvalue and the shift scaled back
  // exactly: A's rounded small entries would hold x to another matrix's eigenvector.
  const double read_root = la_times_power_of_two(root, e);
  const double read_shift = la_times_power_of_two(shift.float_value(), e);
  const bool on_read = std::isfinite(read_root) && std::isfinite(read_shift) &&
                       la_times_power_of_two(read_root, -e) == root &&
                       la_times_power_of_two(read_shift, -e) == shift.float_value();
  // The matrix as read by its typed digits, which a subnormal entry's float does not hold.
  const Value& M = on_read ? read : A;
  const FloatReading M_reading = on_read ? FloatReading::kShortestDecimal : FloatReading::kBinary;
  const Value M_eigenvalue = on_read ? Value::float64(read_root) : eigenvalue;
  const Value M_shift = on_read ? Value::float64(read_shift) : shift;
  // Once polishing has started it goes on until a step changes nothing: an entry of what should be
  // 0 can pass the tolerance beside a huge entry of A long before it reaches 0 (a subnormal entry
  // of a unit vector is most often such a remnant).
  bool polishing = false;
  bool restarted = false;
  ExactInverseIteration exact_step(M, M_shift, M_reading);
  for (int s = 0; s < kEntryPolishingSteps; ++s) {
    QV_TRY(error, la_measure_componentwise_eigenpair_error(M, M_eigenvalue, x, M_reading));
    const bool accurate = !(error > kComponentwiseTolerance);
    const bool right = accurate && !has_subnormal_entry(x);
    if (right && !polishing) break;
    QV_TRY(next, exact_step.step(x));
    if (!next) break;
    const bool settled = py::py_eq(*next, x);
    x = std::move(*next);
    // A subnormal entry that the step leaves as it is, in a pair right entry by entry, is the
    // eigenvector's own (2.8e-312 for 1e-300 beside 1e-12 and 1), not a remnant.
    if (accurate && settled) break;
    // An x that inverse iteration leaves as it is but is not right is another eigenvector (e_n of a
    // triangular A), which no shift turns: the steps start again from a vector with no zero entry.
    if (settled && !restarted) {
      QV_TRY(starts, start_vectors(static_cast<std::int64_t>(c.size()) - 1));
      QV_TRY(fresh, la_normalize_vector(starts[0]));
      x = std::move(fresh);
      restarted = true;
    }
    polishing = true;
  }
  if (root == mu && x.header() == pair[1].header()) return polished;
  return py::make_tuple({eigenvalue, std::move(x)});
}

// Whether a root of c (the polynomial of A 2^-e) lies within kKeptUnits units in its last place of
// mu as answered, mu 2^e rounded: c changes sign across the values that are (or vanishes at an
// end), which for the simple root the callers separate by a millionth of itself is the root's test.
bool root_within_units(const std::vector<py::Rational>& c, double mu, int e) {
  const double answered = la_times_power_of_two(mu, e);
  if (answered == 0.0 || !std::isfinite(answered)) return true;
  const auto [low, high] = la_values_within_units(answered, kKeptUnits);
  const py::Rational to_scale = la_exact_power_of_two(-e);
  const int below = la_poly_horner_with_derivative(c, low * to_scale).value.sign();
  const int above = la_poly_horner_with_derivative(c, high * to_scale).value.sign();
  return below == 0 || above == 0 || below != above;
}

// la_measure_componentwise_eigenpair_error for a subnormal lambda: the largest
// max(0, |A x - lambda x|_i - kSubnormalEigenvalueSlack |x_i|) over sum_j |a_ij| (|x_j| + f) +
// |lambda| (|x_i| + f), f = 2^-1022, exactly; nothing where a row of no size deviates.
std::optional<double> subnormal_eigenvalue_error(const ExactRows& a, const py::Rational& lambda,
                                                 const std::vector<py::Rational>& x) {
  const py::Rational floor = la_exact_power_of_two(-1022);
  const py::Rational slack = la_exact_power_of_two(-1072);
  double worst = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    py::Rational deviation = -(lambda * x[i]);
    py::Rational size = lambda.abs() * (x[i].abs() + floor);
    for (std::size_t j = 0; j < x.size(); ++j) {
      deviation = deviation + a[i][j] * x[j];
      size = size + a[i][j].abs() * (x[j].abs() + floor);
    }
    const py::Rational excess = deviation.abs() - slack * x[i].abs();
    if (excess.sign() <= 0) continue;
    if (size.is_zero()) return std::nullopt;
    worst = std::max(worst, (excess / size).to_double());
  }
  return worst;
}

PyResult eigenpair_dict(Value eigenvalue, Value eigenvector) {
  return py::make_dict({{py::make_str("eigenvalue"), std::move(eigenvalue)},
                        {py::make_str("eigenvector"), std::move(eigenvector)}});
}

}  // namespace

PyResult la_measure_eigenpair_residual(const Value& A, const Value& lambda, const Value& v) {
  QV_TRY(Av, la_multiply_matrix_vector(A, v));
  QV_TRY(r, difference_list(Av, v, &lambda));
  return la_compute_vector_norm(r);
}

PyResultOf<double> la_measure_componentwise_eigenpair_error(const Value& A, const Value& lambda, const Value& v,
                                                            FloatReading reading) {
  const auto l = la_exact_number(lambda);
  const auto x = la_exact_entries(v);
  const auto a = la_exact_rows(A, reading);
  constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();
  if (!l || !x || !a) return kNoNumber;
  if (a->empty()) return 0.0;
  if (a->front().size() != x->size()) return kNoNumber;
  if (!l->is_zero() && std::fabs(l->to_double()) < float_range::kSmallestNormal)
    return subnormal_eigenvalue_error(*a, *l, *x).value_or(kNoNumber);
  // The pair as the product [A | -lambda I] [v; v], v rounded, which the componentwise residual
  // measures with the same floor.
  QV_TRY(residual, la_exact_eigenpair_componentwise_residual(*a, *l, *x));
  return residual.value_or(kNoNumber);
}

bool la_is_extreme_root(const std::vector<py::Rational>& c, double lambda, bool is_max, double tolerance,
                        bool subnormal_slack) {
  if (!std::isfinite(lambda) || lambda == 0.0) return false;
  const std::int64_t degree = static_cast<std::int64_t>(c.size()) - 1;
  const double slack =
      subnormal_slack && std::fabs(lambda) < float_range::kSmallestNormal ? kSubnormalEigenvalueSlack : 0.0;
  for (const double t : {tolerance, 2 * tolerance}) {
    const double radius = std::fabs(lambda) * (is_max ? 1 + t : 1 - t) + (is_max ? slack : -slack);
    // No root lies strictly inside a circle of no size.
    if (!is_max && radius <= 0.0) return true;
    // Beyond the floats (a claim of the largest float itself) the circle is formed exactly.
    auto exact_radius = counting_radius(c, radius);
    if (!std::isfinite(radius)) {
      auto size = py::float_as_ratio(std::fabs(lambda));
      auto relative = py::float_as_ratio(t);
      if (!size || !relative) return false;
      exact_radius = *size * (py::Rational(1) + *relative);
    }
    if (!exact_radius) return false;
    const std::optional<int> inside = la_poly_count_roots_within(c, *exact_radius);
    if (inside) return is_max ? *inside == degree : *inside == 0;
  }
  return false;
}

bool la_is_single_extreme_root(const std::vector<py::Rational>& c, double lambda, bool is_max) {
  if (c.size() < 3 || !la_is_extreme_root(c, lambda, is_max, kExtremeTolerance)) return false;
  auto apart = counted_apart(c, lambda, is_max);
  return apart && *apart && **apart;
}

PyResult la_fix_vector_sign(const Value& v, const Value& tol) {
  if (!py::py_truthy(v)) return v;
  QV_TRY(entries, py::py_iter_collect(v));
  std::vector<Value> magnitudes;
  magnitudes.reserve(entries.size());
  for (const Value& x : entries) {
    QV_TRY(size, modulus(x));
    magnitudes.push_back(std::move(size));
  }
  const Value all[] = {py::make_list(std::move(magnitudes))};
  QV_TRY(m, py::py_min_max(all, true));
  for (const Value& x : entries) {
    QV_TRY(floor, at_least_one(m));
    QV_TRY(slack, py::py_mul(tol, floor));
    QV_TRY(threshold, py::py_sub(m, slack));
    QV_TRY(size, modulus(x));
    QV_TRY(decides, py::py_le(threshold, size));
    if (!decides) continue;
    QV_TRY(z, complex_of(x));
    QV_TRY(re, py::py_real(z));
    QV_TRY(negative, py::py_lt(re, Value::int64(0)));
    if (!negative) return py::make_list(std::move(entries));
    std::vector<Value> negated;
    negated.reserve(entries.size());
    for (const Value& y : entries) {
      QV_TRY(minus_y, py::py_neg(y));
      negated.push_back(std::move(minus_y));
    }
    return py::make_list(std::move(negated));
  }
  // Only NaN magnitudes meet no threshold.
  return py::make_list(std::move(entries));
}

PyResult la_has_fixed_sign(const Value& v, const Value& tol) {
  QV_TRY(fixed, la_fix_vector_sign(v, tol));
  QV_TRY(entries, py::py_iter_collect(v));
  return Value::boolean(py::py_eq(fixed, py::make_list(std::move(entries))));
}

PyResult la_normalize_vector(const Value& v) {
  QV_TRY(size, length_without_overflow(v));
  QV_TRY(entries, py::py_iter_collect(v));
  std::vector<Value> unit;
  unit.reserve(entries.size());
  for (const Value& x : entries) {
    QV_TRY(scaled, py::py_truediv(x, size));
    unit.push_back(std::move(scaled));
  }
  return la_fix_vector_sign(py::make_list(std::move(unit)), Value::float64(kSignTolerance));
}

PyResult la_polish_eigenpair(const Value& A, const Value& shift, const Value& x, int steps) {
  QV_TRY(n, length(A));
  std::vector<Value> rows;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < n; ++j) {
      QV_TRY(a, entry(A, i, j));
      // Off the diagonal a - 0.0, so that every entry of B is a Float.
      QV_TRY(b, py::py_sub(a, i == j ? shift : Value::float64(0.0)));
      row.push_back(std::move(b));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  // B is singular or nearly so; the solver does not refuse it, and each normalisation scales the
  // long solution back.
  QV_TRY(solve, la_make_lu_solver(py::make_list(std::move(rows))));
  Value current = x;
  for (int step = 0; step < steps; ++step) {
    const Value argument[] = {current};
    QV_TRY(solution, py::py_call(solve, argument));
    QV_TRY(unit, la_normalize_vector(solution));
    current = std::move(unit);
  }
  QV_TRY(Ax, la_multiply_matrix_vector(A, current));
  QV_TRY(mu, la_dot_product(current, Ax));
  return py::make_tuple({std::move(mu), std::move(current)});
}

std::optional<PyResult> la_triangular_eigenpair_answer(const py::PyError& failure, const Value& read,
                                                       std::string_view mode) {
  if (failure.kind != py::PyErrorKind::Value && failure.kind != py::PyErrorKind::ZeroDivision) return std::nullopt;
  const bool is_max = mode == "max";
  const auto rows = la_exact_rows(read, FloatReading::kShortestDecimal);
  if (!rows) return std::nullopt;
  const auto pair = la_triangular_extreme_eigenpair(*rows, is_max, kGapTolerance);
  if (!pair) return std::nullopt;
  if (!pair->separated) {
    // The diagonal holds the eigenvalues exactly, and the polynomial is read from the same rows.
    std::vector<Value> sizes;
    for (std::size_t i = 0; i < rows->size() && i < (*rows)[i].size(); ++i)
      sizes.push_back(Value::float64(std::fabs((*rows)[i][i].to_double())));
    QV_TRY(moduli, py::py_sorted(py::make_list(std::move(sizes)), false));
    QV_TRY(exact, la_exact_characteristic(read, 0));
    QV_TRY(norm, la_compute_frobenius_norm(read));
    QV_TRY(size, at_least_one(norm));
    return no_single_extreme(is_max, &exact.p, &moduli, size.float_value());
  }
  std::vector<Value> direction;
  for (const double x : pair->direction) direction.push_back(Value::float64(x));
  QV_TRY(unit, la_normalize_vector(py::make_list(std::move(direction))));
  return eigenpair_dict(Value::float64(pair->eigenvalue), std::move(unit));
}

PyResult la_iterate_extreme_eigenpair(const Value& A, const Value& op, std::string_view mode) {
  return la_iterate_extreme_eigenpair(A, op, mode, A, 0);
}

PyResult la_iterate_extreme_eigenpair(const Value& A, const Value& op, std::string_view mode, const Value& read,
                                      int e, bool* lost_below_floats) {
  const bool is_max = mode == "max";
  QV_TRY(n, length(A));
  // The spectrum of A = read 2^-e, found on the matrix as read.
  QV_TRY(balanced, la_balance_matrix(read));
  QV_TRY(read_spectrum, la_general_spectrum(read, balanced));
  QV_TRY(spectrum, eigen_scaling::scaled_list(read_spectrum, balanced.e - e));
  // Lost eigenvalues are the smallest ones: the largest modulus is lost only with all the others.
  if (lost_below_floats != nullptr) {
    QV_TRY(lost, la_spectrum_lost_below_floats(read, spectrum, e));
    bool extreme_lost = lost && !is_max;
    if (lost && is_max) {
      extreme_lost = true;
      for (const Value& z : py::seq_record(spectrum).items) {
        QV_TRY(size, modulus(z));
        QV_TRY(d, py::py_as_f64(size));
        extreme_lost = extreme_lost && d < float_range::kSmallestNormal;
      }
    }
    *lost_below_floats = extreme_lost;
  }
  std::vector<Value> sizes;
  for (const Value& z : py::seq_record(spectrum).items) {
    QV_TRY(size, modulus(z));
    sizes.push_back(std::move(size));
  }
  QV_TRY(moduli, py::py_sorted(py::make_list(std::move(sizes)), false));
  QV_TRY(lambda, py::py_min_max_key(spectrum, magnitude_key(), is_max));
  // A 1 x 1 matrix has no next modulus to compare with, and its one eigenvalue is its entry with the
  // eigenvector [1.0]; iterating would only divide by zero for [[0]].
  if (n == 1) return eigenpair_dict(lambda, py::make_list({Value::float64(1.0)}));
  QV_TRY(norm, la_compute_frobenius_norm(A));
  QV_TRY(scale, at_least_one(norm));
  // A complex extreme eigenvalue ties with its conjugate. Where the float spectrum has a real
  // eigenvalue within the gap tolerance of the pair's modulus, the real one may be the extreme (the
  // real root of x^3 - 8 - 1e-50 x^2 beside its pair), and the refusal is put to A's exact
  // polynomial; elsewhere the floats' pair stands, and no exact polynomial is formed for it (on a
  // 10 x 10 mixing 1e-300 and 1e300 that costs most of a second).
  if (lambda.is(py::ValueKind::Complex)) {
    QV_TRY(pair_size, modulus(lambda));
    const double size = pair_size.float_value();
    bool real_beside = false;
    for (const Value& z : py::seq_record(spectrum).items)
      real_beside = real_beside || (z.is(py::ValueKind::Float) &&
                                    std::fabs(std::fabs(z.float_value()) - size) <= kGapTolerance * size);
    if (!real_beside) return no_single_extreme(is_max);
    QV_TRY(complex_extreme, la_exact_characteristic(read, e));
    return no_single_extreme(is_max, &complex_extreme.p, &moduli, scale.float_value());
  }
  QV_TRY(separated, is_separated(moduli, is_max));
  if (!separated) {
    QV_TRY(unseparated, la_exact_characteristic(read, e));
    return no_single_extreme(is_max, &unseparated.p, &moduli, scale.float_value());
  }
  QV_TRY(target, py::py_float(lambda));
  QV_TRY(eigenvalue_tolerance, py::py_mul(Value::float64(kEigenvalueTolerance), scale));
  QV_TRY(residual_tolerance, py::py_mul(Value::float64(kResidualTolerance), scale));
  QV_TRY(starts, start_vectors(n));
  // From the matrix as read: scaled by 2^-e, an entry far below the largest can fall into the
  // subnormals and lose the digits its eigenvalue depends on.
  QV_TRY(exact, la_exact_characteristic(read, e));
  const std::vector<py::Rational>& polynomial = exact.p;
  // Against |A| every eigenvalue far below the largest entry agrees with the target: a pair is also
  // held to be the extreme one, exactly on A's polynomial. The target to its own digits, the root of
  // that polynomial at the QR eigenvalue, is the shift for a run that settled elsewhere.
  const double root = la_newton_refined_root(polynomial, target.float_value()).value_or(target.float_value());
  ExtremeRootVerdicts is_extreme_root(polynomial, is_max);
  const auto accepted = [&](const Value& polished) -> PyResultOf<bool> {
    const auto& pair = py::tuple_items(polished);
    QV_TRY(miss, py::py_sub(pair[0], target));
    QV_TRY(miss_size, py::py_abs(miss));
    QV_TRY(agrees, py::py_le(miss_size, eigenvalue_tolerance));
    if (!agrees) return false;
    QV_TRY(eigenvalue, py::py_as_f64(pair[0]));
    // Scaled down to the largest entry, an eigenvalue far below it keeps fewer than 30 bits in the
    // subnormals (the smallest, 5e-208, of a 7 x 7 with entries 2e210): no root is sharpened from
    // it, and the spectrum has lost it, which the caller puts to the exact polynomial.
    if (e > 0 && eigenvalue != 0.0 && std::fabs(eigenvalue) < kFewBitsBelow) return false;
    if (!is_extreme_root(eigenvalue)) return false;
    QV_TRY(residual, la_measure_eigenpair_residual(A, pair[0], pair[1]));
    QV_TRY(small, py::py_le(residual, residual_tolerance));
    // Against |A| a vector of a complex pair far below the largest entry has a small residual too.
    if (!small) return false;
    QV_TRY(componentwise, la_measure_componentwise_eigenpair_error(A, pair[0], pair[1]));
    if (componentwise <= kComponentwiseAcceptance) return true;
    // Scaled by 2^-e, an entry far below the largest can round to 0 ([[0, 1e300], [1e-300, 1]]
    // loses its 1e-300), and the pair is then held to another matrix: it is measured again on the
    // matrix as read, with the eigenvalue scaled back exactly. Unscaled too, where a subnormal entry's
    // float is not its typed digits (4e-320 is 1e-5 of itself from its float), and the pair polished on
    // those digits is held to them.
    const double read_eigenvalue = la_times_power_of_two(eigenvalue, e);
    if (!std::isfinite(read_eigenvalue) || la_times_power_of_two(read_eigenvalue, -e) != eigenvalue)
      return false;
    QV_TRY(on_read, la_measure_componentwise_eigenpair_error(read, Value::float64(read_eigenvalue), pair[1],
                                                             FloatReading::kShortestDecimal));
    return on_read <= kComponentwiseAcceptance;
  };
  const Value root_shift = Value::float64(root + std::fabs(root) * kRootShiftOffset);
  // The gap counted exactly too: a spectrum computed in floats can part two eigenvalues of equal
  // modulus (a pair +-x far below the largest entry), and the pair found is then one of a tie.
  const auto separated_answer = [&](const Value& polished) -> PyResult {
    const auto& pair = py::tuple_items(polished);
    QV_TRY(eigenvalue, py::py_as_f64(pair[0]));
    QV_TRY(apart, counted_apart(polynomial, eigenvalue, is_max, e));
    if (apart && !*apart) return no_single_extreme(is_max, &polynomial, &moduli, scale.float_value());
    // A Rayleigh quotient kept at 2^-40 of itself can lie some units in its last place from the
    // root: beyond kKeptUnits of it, as answered on A's own scale, the root is answered, to its
    // last bit.
    if (!root_within_units(polynomial, eigenvalue, e)) {
      const std::optional<double> nearest = la_newton_refined_root(polynomial, eigenvalue);
      if (nearest) return eigenpair_dict(Value::float64(*nearest), pair[1]);
    }
    return eigenpair_dict(pair[0], pair[1]);
  };
  // A run's pair, or nothing where neither polish is accepted.
  const auto run_from = [&](const Value& start) -> PyResultOf<std::optional<Value>> {
    QV_TRY(x, iterate_from(op, start));
    QV_TRY(rho, rayleigh_quotient(A, x));
    QV_TRY(first_polish, la_polish_eigenpair(A, rho, x, kPolishingSteps));
    QV_TRY(polished, with_own_size_eigenvalue(A, read, e, polynomial, first_polish, root, is_extreme_root));
    QV_TRY(found, accepted(polished));
    if (found) return std::optional<Value>(polished);
    // A run can stop on another eigenvector: where the extreme one's entries were rounded away in
    // an early iterate, the next moves too little for the step test. Polished at the target itself,
    // the iterate turns to the extreme eigenvector.
    QV_TRY(second_polish, la_polish_eigenpair(A, root_shift, x, kPolishingSteps));
    QV_TRY(repolished, with_own_size_eigenvalue(A, read, e, polynomial, second_polish, root, is_extreme_root));
    QV_TRY(found_again, accepted(repolished));
    if (found_again) return std::optional<Value>(repolished);
    return std::optional<Value>();
  };
  // An iterate that the scaled A sends to the zero vector in floats (e1 of [[0, 1e300], [1e-300, 1]],
  // whose small entry is 0 once scaled) has no direction to normalise: that start ends there. A
  // triangular A hands the division on, and its caller reads the pair off the exact diagonal.
  const auto ended_by_zero = [&read, is_max](const py::PyError& error) {
    if (error.kind != py::PyErrorKind::ZeroDivision) return false;
    const auto rows = la_exact_rows(read, FloatReading::kShortestDecimal);
    return !(rows && la_triangular_extreme_eigenpair(*rows, is_max, kGapTolerance).has_value());
  };
  // An extreme eigenvalue that the spectrum lost below the floats is none the float iterates can
  // settle on: the 20000 steps from each start (some 0.7 s on a 10 x 10) are spared, and the caller
  // puts the refusal to the exact polynomial.
  if (lost_below_floats != nullptr && *lost_below_floats)
    return std::unexpected(py::value_error(std::string(kIterationNotConverged)));
  for (const Value& start : starts) {
    PyResultOf<std::optional<Value>> run = run_from(start);
    if (!run && !ended_by_zero(run.error())) return std::unexpected(run.error());
    if (run && *run) return separated_answer(**run);
  }
  // Every run met a singular float solve or settled on another eigenvector, as on a triangular
  // matrix whose entries span many decades. The extreme eigenvalue is known to its last bit on the
  // exact polynomial, so its eigenvector is found by exact inverse iteration there.
  QV_TRY(fresh, la_normalize_vector(starts[0]));
  const Value at_root = py::make_tuple({Value::float64(root), std::move(fresh)});
  PyResult exact_run = with_own_size_eigenvalue(A, read, e, polynomial, at_root, root, is_extreme_root);
  if (!exact_run && !ended_by_zero(exact_run.error())) return exact_run;
  if (exact_run) {
    const Value& exact_pair = *exact_run;
    QV_TRY(found_exactly, accepted(exact_pair));
    if (found_exactly) return separated_answer(exact_pair);
  }
  // The gap is judged against the pair itself, so that a graded matrix's small eigenvalues are
  // iterated. Where no pair is right, a gap within kGapTolerance of max(1, |A|_F) is what failed it
  // (two eigenvalues 1e-9 apart beside 1, with eigenvectors that the floats cannot tell apart).
  QV_TRY(separated_in_scale, is_separated(moduli, is_max, scale));
  if (!separated_in_scale)
    return no_single_extreme(is_max, &polynomial, &moduli, scale.float_value(), GapMeasure::kOfA);
  return std::unexpected(py::value_error(std::string(kIterationNotConverged)));
}

}  // namespace qv::la
