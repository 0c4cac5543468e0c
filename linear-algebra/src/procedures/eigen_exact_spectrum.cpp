// The exact side of the general spectrum. The characteristic polynomial is exact in rationals, its
// square-free factors come from Yun's algorithm and its real roots are counted by Sturm sequences,
// so which eigenvalues are real never depends on rounding. The roots are found by Aberth's
// simultaneous iteration in MPFR, started on the circles of the polynomial's Newton polygon (so that
// roots spread from 1e-300 to 1e300 all start near their size), and each is proved by the
// Weierstrass inclusion: with W_i = q(z_i) / prod (z_i - z_j), the disks |z - z_i| <= d |W_i| hold
// every root, a disk apart from the others exactly one.
#include "procedures/eigen_exact_spectrum.hpp"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "libm/libm.hpp"
#include "procedures/eigen_access.hpp"
#include "procedures/eigen_graded_check.hpp"
#include "procedures/float_range.hpp"
#include "procedures/kernels_eigen_qr.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Rational;
using py::Value;

// ---- exact polynomials (coefficients of x^0 .. x^d, no trailing zero; the zero polynomial empty) ----

using Poly = std::vector<Rational>;

void trim(Poly& a) {
  while (!a.empty() && a.back().is_zero()) a.pop_back();
}

Poly derivative(const Poly& a) {
  Poly d;
  for (std::size_t k = 1; k < a.size(); ++k) d.push_back(a[k] * Rational(static_cast<std::int64_t>(k)));
  trim(d);
  return d;
}

Poly difference(Poly a, const Poly& b) {
  if (a.size() < b.size()) a.resize(b.size(), Rational(0));
  for (std::size_t k = 0; k < b.size(); ++k) a[k] = a[k] - b[k];
  trim(a);
  return a;
}

// a = q b + r with deg r < deg b; b is not the zero polynomial.
std::pair<Poly, Poly> divide(Poly a, const Poly& b) {
  Poly q(a.size() >= b.size() ? a.size() - b.size() + 1 : 0, Rational(0));
  while (!a.empty() && a.size() >= b.size()) {
    const std::size_t shift = a.size() - b.size();
    const Rational t = a.back() / b.back();
    q[shift] = t;
    for (std::size_t j = 0; j < b.size(); ++j) a[shift + j] = a[shift + j] - t * b[j];
    a.pop_back();  // cancelled exactly
    trim(a);
  }
  trim(q);
  return {std::move(q), std::move(a)};
}

Poly monic(Poly a) {
  if (a.empty()) return a;
  const Rational lead = a.back();
  for (Rational& c : a) c = c / lead;
  return a;
}

Poly gcd(Poly a, Poly b) {
  while (!b.empty()) {
    Poly r = divide(a, b).second;
    a = std::move(b);
    b = std::move(r);
  }
  return monic(std::move(a));
}

// Yun's square-free factorisation of a monic f of degree at least 1: f = prod factors[i]^(i + 1).
std::vector<Poly> square_free_factors(const Poly& f) {
  std::vector<Poly> factors;
  const Poly df = derivative(f);
  const Poly a0 = gcd(f, df);
  Poly b = divide(f, a0).first;
  Poly d = difference(divide(df, a0).first, derivative(b));
  while (b.size() > 1) {
    Poly a = gcd(b, d);
    b = divide(b, a).first;
    d = difference(divide(d, a).first, derivative(b));
    factors.push_back(std::move(a));
  }
  return factors;
}

// The number of real roots of a square-free q: the sign changes of its Sturm sequence at -infinity
// less those at +infinity, read from the members' leading coefficients and degrees.
std::int64_t real_roots(const Poly& q) {
  if (q.size() < 2) return 0;
  std::vector<Poly> seq{q, derivative(q)};
  while (seq.back().size() > 1) {
    Poly r = divide(seq[seq.size() - 2], seq.back()).second;
    if (r.empty()) break;
    for (Rational& c : r) c = -c;
    seq.push_back(std::move(r));
  }
  const auto changes = [&](bool at_minus_infinity) {
    std::int64_t count = 0;
    int previous = 0;
    for (const Poly& member : seq) {
      int sign = member.back().sign();
      if (at_minus_infinity && member.size() % 2 == 0) sign = -sign;
      if (previous != 0 && sign != previous) ++count;
      previous = sign;
    }
    return count;
  };
  return changes(true) - changes(false);
}

// ---- complex rationals ------------------------------------------------------------------------------

struct ComplexRational {
  Rational re{0};
  Rational im{0};
};

ComplexRational times(const ComplexRational& a, const ComplexRational& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

Rational squared_modulus(const ComplexRational& a) { return a.re * a.re + a.im * a.im; }

bool is_zero(const ComplexRational& a) { return a.re.is_zero() && a.im.is_zero(); }

// sqrt(a / b) for exact a >= 0, b > 0, as a double (infinite beyond the floats).
double root_of_ratio(const Rational& a, const Rational& b) { return libm::libm_sqrt((a / b).to_double()); }

// The claimed value as an exact complex number, or nothing for a NaN or infinite part.
PyResultOf<std::optional<ComplexRational>> exact_claim(const Value& claim) {
  QV_TRY(z, eigen_access::complex_of(claim));
  QV_TRY(re, py::py_real(z));
  QV_TRY(im, py::py_imag(z));
  const double x = re.float_value(), y = im.float_value();
  if (!std::isfinite(x) || !std::isfinite(y)) return std::optional<ComplexRational>{};
  QV_TRY(rx, py::float_as_ratio(x));
  QV_TRY(ry, py::float_as_ratio(y));
  return std::optional<ComplexRational>{ComplexRational{std::move(rx), std::move(ry)}};
}

// ---- MPFR complex numbers ---------------------------------------------------------------------------

class Big {
 public:
  explicit Big(mpfr_prec_t precision) { mpfr_init2(x_, precision), mpfr_set_zero(x_, 1); }
  Big(const Big& other) {
    mpfr_init2(x_, mpfr_get_prec(other.x_));
    mpfr_set(x_, other.x_, MPFR_RNDN);
  }
  Big& operator=(const Big& other) {
    if (this != &other) {
      mpfr_set_prec(x_, mpfr_get_prec(other.x_));
      mpfr_set(x_, other.x_, MPFR_RNDN);
    }
    return *this;
  }
  ~Big() { mpfr_clear(x_); }
  mpfr_ptr get() { return x_; }
  mpfr_srcptr get() const { return x_; }

 private:
  mpfr_t x_;
};

struct BigComplex {
  explicit BigComplex(mpfr_prec_t precision) : re(precision), im(precision) {}
  Big re;
  Big im;
};

mpfr_prec_t precision_of(const BigComplex& z) { return mpfr_get_prec(z.re.get()); }

BigComplex sum(const BigComplex& a, const BigComplex& b, bool subtract = false) {
  BigComplex c(precision_of(a));
  (subtract ? mpfr_sub : mpfr_add)(c.re.get(), a.re.get(), b.re.get(), MPFR_RNDN);
  (subtract ? mpfr_sub : mpfr_add)(c.im.get(), a.im.get(), b.im.get(), MPFR_RNDN);
  return c;
}

BigComplex product(const BigComplex& a, const BigComplex& b) {
  const mpfr_prec_t p = precision_of(a);
  BigComplex c(p);
  Big t(p);
  mpfr_mul(c.re.get(), a.re.get(), b.re.get(), MPFR_RNDN);
  mpfr_mul(t.get(), a.im.get(), b.im.get(), MPFR_RNDN);
  mpfr_sub(c.re.get(), c.re.get(), t.get(), MPFR_RNDN);
  mpfr_mul(c.im.get(), a.re.get(), b.im.get(), MPFR_RNDN);
  mpfr_mul(t.get(), a.im.get(), b.re.get(), MPFR_RNDN);
  mpfr_add(c.im.get(), c.im.get(), t.get(), MPFR_RNDN);
  return c;
}

Big modulus(const BigComplex& a) {
  Big m(precision_of(a));
  mpfr_hypot(m.get(), a.re.get(), a.im.get(), MPFR_RNDN);
  return m;
}

bool is_zero(const BigComplex& a) { return mpfr_zero_p(a.re.get()) && mpfr_zero_p(a.im.get()); }

// a / b for b not 0: a conj(b) / |b|^2, with b scaled by a power of two first so that |b|^2 stays
// far from MPFR's exponent limits.
BigComplex quotient(const BigComplex& a, const BigComplex& b) {
  const mpfr_prec_t p = precision_of(a);
  const mpfr_exp_t scale = std::max(mpfr_zero_p(b.re.get()) ? mpfr_get_emin() : mpfr_get_exp(b.re.get()),
                                    mpfr_zero_p(b.im.get()) ? mpfr_get_emin() : mpfr_get_exp(b.im.get()));
  BigComplex s(p);
  mpfr_mul_2si(s.re.get(), b.re.get(), -scale, MPFR_RNDN);
  mpfr_mul_2si(s.im.get(), b.im.get(), -scale, MPFR_RNDN);
  Big denominator(p), t(p);
  mpfr_sqr(denominator.get(), s.re.get(), MPFR_RNDN);
  mpfr_sqr(t.get(), s.im.get(), MPFR_RNDN);
  mpfr_add(denominator.get(), denominator.get(), t.get(), MPFR_RNDN);
  mpfr_neg(s.im.get(), s.im.get(), MPFR_RNDN);
  BigComplex c = product(a, s);
  mpfr_div(c.re.get(), c.re.get(), denominator.get(), MPFR_RNDN);
  mpfr_div(c.im.get(), c.im.get(), denominator.get(), MPFR_RNDN);
  mpfr_mul_2si(c.re.get(), c.re.get(), -scale, MPFR_RNDN);
  mpfr_mul_2si(c.im.get(), c.im.get(), -scale, MPFR_RNDN);
  return c;
}

// q(z) and q'(z) by Horner's rule; q has real coefficients, the highest last.
std::pair<BigComplex, BigComplex> evaluate(const std::vector<Big>& q, const BigComplex& z) {
  const mpfr_prec_t p = precision_of(z);
  BigComplex value(p), slope(p);
  for (std::size_t k = q.size(); k-- > 0;) {
    slope = sum(product(slope, z), value);
    value = product(value, z);
    mpfr_add(value.re.get(), value.re.get(), q[k].get(), MPFR_RNDN);
  }
  return {std::move(value), std::move(slope)};
}

// |a| <= |b| 2^-bits.
bool below(const Big& a, const Big& b, long bits) {
  Big scaled(b);
  mpfr_mul_2si(scaled.get(), scaled.get(), -bits, MPFR_RNDN);
  return mpfr_lessequal_p(a.get(), scaled.get());
}

// The working precisions tried in turn, and the Aberth sweeps allowed at each.
constexpr mpfr_prec_t kFirstPrecision = 128;
constexpr mpfr_prec_t kLastPrecision = 4096;
constexpr int kSweeps = 400;
// The inclusion radius demanded of every root, relative to its modulus: far below a double's
// rounding, so that the nearest double of the centre is the root's own to within an ulp.
constexpr long kInclusionBits = 70;

// Starting points on the circles of the Newton polygon of q (roots of every size begin near their
// own), each circle's points turned off the real axis so that conjugate starts do not coincide.
std::vector<BigComplex> starting_points(const std::vector<Big>& q, mpfr_prec_t p) {
  const std::size_t d = q.size() - 1;
  std::vector<std::pair<double, double>> points;  // (k, log2 |q_k|)
  for (std::size_t k = 0; k <= d; ++k) {
    if (mpfr_zero_p(q[k].get())) continue;
    long exponent = 0;
    const double fraction = mpfr_get_d_2exp(&exponent, q[k].get(), MPFR_RNDN);
    points.push_back({static_cast<double>(k), static_cast<double>(exponent) + 2.0 * (std::fabs(fraction) - 1.0)});
  }
  std::vector<std::pair<double, double>> hull;
  for (const auto& point : points) {
    while (hull.size() >= 2) {
      const auto& [x1, y1] = hull[hull.size() - 2];
      const auto& [x2, y2] = hull.back();
      if ((x2 - x1) * (point.second - y1) - (y2 - y1) * (point.first - x1) < 0.0) break;
      hull.pop_back();
    }
    hull.push_back(point);
  }
  std::vector<BigComplex> z;
  Big pi(p), angle(p), c(p), s(p), radius(p);
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  for (std::size_t edge = 0; edge + 1 < hull.size(); ++edge) {
    const auto count = static_cast<long>(hull[edge + 1].first - hull[edge].first);
    const double log_radius = (hull[edge].second - hull[edge + 1].second) / static_cast<double>(count);
    mpfr_set_d(radius.get(), log_radius, MPFR_RNDN);
    mpfr_exp2(radius.get(), radius.get(), MPFR_RNDN);
    for (long j = 0; j < count; ++j) {
      const double turn = (static_cast<double>(j) + 0.25 + 0.1 * static_cast<double>(edge)) / static_cast<double>(count);
      mpfr_mul_d(angle.get(), pi.get(), 2.0 * turn, MPFR_RNDN);
      mpfr_sin_cos(s.get(), c.get(), angle.get(), MPFR_RNDN);
      BigComplex point(p);
      mpfr_mul(point.re.get(), radius.get(), c.get(), MPFR_RNDN);
      mpfr_mul(point.im.get(), radius.get(), s.get(), MPFR_RNDN);
      z.push_back(std::move(point));
    }
  }
  return z;
}

// Aberth sweeps on q (degree d = z.size()) until every correction is below 2^-(p - 8) of its root.
void aberth(const std::vector<Big>& q, std::vector<BigComplex>& z) {
  const mpfr_prec_t p = precision_of(z[0]);
  BigComplex one(p);
  mpfr_set_ui(one.re.get(), 1, MPFR_RNDN);
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    bool settled = true;
    for (std::size_t i = 0; i < z.size(); ++i) {
      auto [value, slope] = evaluate(q, z[i]);
      if (is_zero(value)) continue;
      if (is_zero(slope)) {
        mpfr_nextabove(z[i].im.get());
        settled = false;
        continue;
      }
      const BigComplex newton = quotient(value, slope);
      BigComplex repulsion(p);
      for (std::size_t j = 0; j < z.size(); ++j) {
        if (j == i) continue;
        const BigComplex gap = sum(z[i], z[j], true);
        if (is_zero(gap)) continue;
        repulsion = sum(repulsion, quotient(one, gap));
      }
      const BigComplex denominator = sum(one, product(newton, repulsion), true);
      const BigComplex step = is_zero(denominator) ? newton : quotient(newton, denominator);
      z[i] = sum(z[i], step, true);
      if (!below(modulus(step), modulus(z[i]), static_cast<long>(p) - 8)) settled = false;
    }
    if (settled) break;
  }
}

// The Weierstrass radii d |q(z_i) / (lead prod (z_i - z_j))|, or nothing where two centres coincide.
std::optional<std::vector<Big>> inclusion_radii(const std::vector<Big>& q, const std::vector<BigComplex>& z) {
  const mpfr_prec_t p = precision_of(z[0]);
  std::vector<Big> radii;
  for (std::size_t i = 0; i < z.size(); ++i) {
    BigComplex denominator(p);
    mpfr_set(denominator.re.get(), q.back().get(), MPFR_RNDN);
    for (std::size_t j = 0; j < z.size(); ++j)
      if (j != i) denominator = product(denominator, sum(z[i], z[j], true));
    if (is_zero(denominator)) return std::nullopt;
    Big radius = modulus(quotient(evaluate(q, z[i]).first, denominator));
    mpfr_mul_ui(radius.get(), radius.get(), static_cast<unsigned long>(z.size()), MPFR_RNDU);
    radii.push_back(std::move(radius));
  }
  return radii;
}

// Whether every disk is apart from the others and small beside its centre.
bool proves_inclusion(const std::vector<BigComplex>& z, const std::vector<Big>& radii) {
  const mpfr_prec_t p = precision_of(z[0]);
  for (std::size_t i = 0; i < z.size(); ++i) {
    if (!below(radii[i], modulus(z[i]), kInclusionBits)) return false;
    for (std::size_t j = i + 1; j < z.size(); ++j) {
      Big reach(p);
      mpfr_add(reach.get(), radii[i].get(), radii[j].get(), MPFR_RNDU);
      if (!mpfr_less_p(reach.get(), modulus(sum(z[i], z[j], true)).get())) return false;
    }
  }
  return true;
}

// The roots of the square-free q with no root at 0 and degree at least 2, `real` of them real: the
// real ones on the axis and the others in exact conjugate pairs (imaginary part positive first), each
// proved; nothing where no precision up to kLastPrecision proves them.
std::optional<std::vector<std::pair<double, double>>> included_roots(const Poly& exact, std::int64_t real) {
  std::vector<BigComplex> z;
  for (mpfr_prec_t p = kFirstPrecision; p <= kLastPrecision; p *= 2) {
    std::vector<Big> q;
    for (const Rational& c : exact) {
      Big coefficient(p);
      py::Mpq value;
      c.to_mpq(value.get());
      mpfr_set_q(coefficient.get(), value.get(), MPFR_RNDN);
      q.push_back(std::move(coefficient));
    }
    if (z.empty()) {
      z = starting_points(q, p);
    } else {
      for (BigComplex& point : z) {
        mpfr_prec_round(point.re.get(), p, MPFR_RNDN);
        mpfr_prec_round(point.im.get(), p, MPFR_RNDN);
      }
    }
    aberth(q, z);
    // The real roots are the `real` centres of least imaginary part relative to their modulus; each
    // is moved onto the axis, where a disk apart from the others holds exactly one root, which its
    // mirror image must then be: a real one.
    std::vector<std::size_t> order(z.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<Big> tilt;
    for (const BigComplex& point : z) {
      Big t(p);
      mpfr_abs(t.get(), point.im.get(), MPFR_RNDN);
      mpfr_div(t.get(), t.get(), modulus(point).get(), MPFR_RNDN);
      tilt.push_back(std::move(t));
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return mpfr_less_p(tilt[a].get(), tilt[b].get()); });
    std::vector<BigComplex> centres;
    for (std::int64_t k = 0; k < real; ++k) {
      BigComplex point = z[order[static_cast<std::size_t>(k)]];
      mpfr_set_zero(point.im.get(), 1);
      centres.push_back(std::move(point));
    }
    std::vector<BigComplex> upper, lower;
    for (std::size_t k = static_cast<std::size_t>(real); k < order.size(); ++k) {
      const BigComplex& point = z[order[k]];
      (mpfr_sgn(point.im.get()) > 0 ? upper : lower).push_back(point);
    }
    if (upper.size() != lower.size()) continue;
    for (const BigComplex& u : upper) {
      std::size_t best = 0;
      for (std::size_t j = 1; j < lower.size(); ++j) {
        BigComplex mirror = lower[j], best_mirror = lower[best];
        mpfr_neg(mirror.im.get(), mirror.im.get(), MPFR_RNDN);
        mpfr_neg(best_mirror.im.get(), best_mirror.im.get(), MPFR_RNDN);
        if (mpfr_less_p(modulus(sum(u, mirror, true)).get(), modulus(sum(u, best_mirror, true)).get())) best = j;
      }
      BigComplex mean = sum(u, lower[best]);
      mpfr_sub(mean.im.get(), u.im.get(), lower[best].im.get(), MPFR_RNDN);
      mpfr_div_2ui(mean.re.get(), mean.re.get(), 1, MPFR_RNDN);
      mpfr_div_2ui(mean.im.get(), mean.im.get(), 1, MPFR_RNDN);
      lower.erase(lower.begin() + static_cast<std::ptrdiff_t>(best));
      BigComplex conjugate = mean;
      mpfr_neg(conjugate.im.get(), conjugate.im.get(), MPFR_RNDN);
      centres.push_back(std::move(mean));
      centres.push_back(std::move(conjugate));
    }
    const auto radii = inclusion_radii(q, centres);
    if (!radii || !proves_inclusion(centres, *radii)) continue;
    std::vector<std::pair<double, double>> roots;
    for (const BigComplex& centre : centres)
      roots.push_back({mpfr_get_d(centre.re.get(), MPFR_RNDN), mpfr_get_d(centre.im.get(), MPFR_RNDN)});
    return roots;
  }
  return std::nullopt;
}

// Where the conjugate-pair tolerance's verdict on the canonical list `part` could be wrong: a pair
// member near the axis (against the tolerance or against itself), or two real values so close that
// they may be a pair taken for real.
constexpr double kCloseToTolerance = 1e4;
constexpr double kCloseToItself = 1e-6;

PyResultOf<bool> verdict_is_close(const Value& part, const Value& scale) {
  QV_TRY(floor, eigen_access::at_least_one(scale));
  const double near = kCloseToTolerance * 1e-11 * floor.float_value();
  std::vector<double> reals;
  for (const Value& z : py::seq_record(part).items) {
    QV_TRY(c, eigen_access::complex_of(z));
    QV_TRY(re, py::py_real(c));
    QV_TRY(im, py::py_imag(c));
    const double x = re.float_value(), y = std::fabs(im.float_value());
    if (!z.is(py::ValueKind::Complex)) {
      reals.push_back(x);
    } else if (y <= near || y <= kCloseToItself * std::max(std::fabs(x), y)) {
      return true;
    }
  }
  // The real values come ascending: neighbours are the closest.
  for (std::size_t k = 0; k + 1 < reals.size(); ++k) {
    const double gap = std::fabs(reals[k + 1] - reals[k]);
    if (gap <= near || gap <= kCloseToItself * std::max(std::fabs(reals[k]), std::fabs(reals[k + 1]))) return true;
  }
  return false;
}

}  // namespace

PyResultOf<ExactCharacteristic> la_exact_characteristic(const Value& A, int e) {
  QV_TRY(c, la_exact_characteristic_polynomial(A));
  const auto n = static_cast<std::int64_t>(c.size()) - 1;
  ExactCharacteristic exact;
  // The polynomial of A 2^-e: c_k 2^(e (k - n)), so that its roots are the eigenvalues times 2^-e.
  for (std::int64_t k = 0; k <= n; ++k)
    exact.p.push_back(e == 0 ? c[static_cast<std::size_t>(k)]
                             : c[static_cast<std::size_t>(k)] * la_exact_power_of_two(std::int64_t{e} * (k - n)));
  return exact;
}

std::int64_t la_real_eigenvalue_count(ExactCharacteristic& exact) {
  if (exact.factored) return exact.real_count;
  if (exact.p.size() >= 2) exact.factors = square_free_factors(exact.p);
  for (std::size_t i = 0; i < exact.factors.size(); ++i)
    exact.real_count += static_cast<std::int64_t>(i + 1) * real_roots(exact.factors[i]);
  exact.factored = true;
  return exact.real_count;
}

double la_eigenvalue_own_deviation(const ExactCharacteristic& exact, const Value& claimed) {
  const PyResultOf<std::vector<Value>> items = py::py_iter_collect(claimed);
  if (!items || items->size() + 1 != exact.p.size()) return -1.0;
  double worst = 0.0;
  ComplexRational product{Rational(1), Rational(0)};
  for (const Value& claim : *items) {
    const auto z = exact_claim(claim);
    if (!z || !*z) return -1.0;
    const ComplexRational& x = **z;
    ComplexRational value, slope;
    for (std::size_t k = exact.p.size(); k-- > 0;) {
      slope = times(slope, x);
      slope.re = slope.re + value.re;
      slope.im = slope.im + value.im;
      value = times(value, x);
      value.re = value.re + exact.p[k];
    }
    product = times(product, x);
    if (is_zero(value)) continue;
    if (is_zero(slope) || is_zero(x)) return -1.0;
    const double step = root_of_ratio(squared_modulus(value), squared_modulus(slope) * squared_modulus(x));
    if (!(step <= worst)) worst = step;
  }
  // det = (-1)^n p(0).
  const Rational det = exact.p.size() % 2 == 1 ? exact.p[0] : -exact.p[0];
  if (!det.is_zero()) {
    const ComplexRational miss{product.re - det, product.im};
    const double relative = root_of_ratio(squared_modulus(miss), det * det);
    if (!(relative <= worst)) worst = relative;
  }
  return worst;
}

PyResult la_separate_with_real_count(const Value& values, const Value& scale, ExactCharacteristic& exact) {
  PyResult part = la_separate_conjugate_pairs(values, scale);
  if (part) {
    QV_TRY(close, verdict_is_close(*part, scale));
    if (!close) return part;
    std::int64_t floats = 0;
    for (const Value& z : py::seq_record(*part).items) floats += z.is(py::ValueKind::Float) ? 1 : 0;
    if (floats == la_real_eigenvalue_count(exact)) return part;
  } else if (part.error().kind != py::PyErrorKind::Value) {
    return part;
  }
  const std::int64_t real_count = la_real_eigenvalue_count(exact);
  QV_TRY(items, py::py_iter_collect(values));
  struct Parts {
    double re;
    double im;
  };
  std::vector<Parts> parts;
  for (const Value& z : items) {
    QV_TRY(c, eigen_access::complex_of(z));
    QV_TRY(re, py::py_real(c));
    QV_TRY(im, py::py_imag(c));
    parts.push_back({re.float_value(), im.float_value()});
  }
  const auto not_pairs = [] { return std::unexpected(py::value_error(std::string(kNotConjugatePairs))); };
  if (real_count < 0 || static_cast<std::size_t>(real_count) > parts.size()) return not_pairs();
  // The tilt |im| / max(|re|, |im|): how far from the axis a value lies against its own size.
  const auto tilt = [](const Parts& z) {
    const double size = std::max(std::fabs(z.re), std::fabs(z.im));
    return z.im == 0.0 ? 0.0 : std::fabs(z.im) / size;
  };
  std::vector<std::size_t> order(parts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return tilt(parts[a]) < tilt(parts[b]); });
  std::vector<double> real;
  std::vector<Parts> upper, lower;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Parts& z = parts[order[k]];
    if (k < static_cast<std::size_t>(real_count)) {
      real.push_back(z.re);
    } else if (z.im > 0.0) {
      upper.push_back(z);
    } else if (z.im < 0.0) {
      lower.push_back(z);
    } else {
      return not_pairs();
    }
  }
  if (upper.size() != lower.size()) return not_pairs();
  std::stable_sort(real.begin(), real.end());
  std::stable_sort(upper.begin(), upper.end(),
                   [](const Parts& a, const Parts& b) { return a.re != b.re ? a.re < b.re : a.im < b.im; });
  std::vector<Parts> pairs;
  for (const Parts& z : upper) {
    // The lower value whose conjugate lies nearest to z, the earliest of equal distances.
    std::size_t best = 0;
    double best_distance = 0.0;
    for (std::size_t j = 0; j < lower.size(); ++j) {
      QV_TRY(distance, py::py_abs(Value::complex(lower[j].re - z.re, -lower[j].im - z.im)));
      if (j == 0 || distance.float_value() < best_distance) {
        best = j;
        best_distance = distance.float_value();
      }
    }
    const Parts mean{(z.re + lower[best].re) / 2.0, (z.im - lower[best].im) / 2.0};
    lower.erase(lower.begin() + static_cast<std::ptrdiff_t>(best));
    pairs.push_back(mean);
    pairs.push_back({mean.re, -mean.im});
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Parts& a, const Parts& b) { return a.re != b.re ? a.re < b.re : -a.im < -b.im; });
  std::vector<Value> result;
  for (double x : real) result.push_back(Value::float64(x));
  for (const Parts& z : pairs) result.push_back(Value::complex(z.re, z.im));
  return py::make_list(std::move(result));
}

PyResultOf<std::vector<Value>> la_exact_eigenvalues(ExactCharacteristic& exact) {
  la_real_eigenvalue_count(exact);
  std::vector<Value> roots;
  for (std::size_t i = 0; i < exact.factors.size(); ++i) {
    Poly q = exact.factors[i];
    const std::size_t multiplicity = i + 1;
    std::vector<std::pair<double, double>> found;
    // A square-free factor has 0 as a simple root at most.
    if (q.size() >= 2 && q[0].is_zero()) {
      found.push_back({0.0, 0.0});
      q.erase(q.begin());
    }
    if (q.size() == 2) {
      found.push_back({(-q[0] / q[1]).to_double(), 0.0});
    } else if (q.size() > 2) {
      auto included = included_roots(q, real_roots(q));
      if (!included) return std::unexpected(py::value_error(std::string(kEigenvaluesNotIncluded)));
      found.insert(found.end(), included->begin(), included->end());
    }
    for (const auto& [re, im] : found)
      for (std::size_t k = 0; k < multiplicity; ++k)
        roots.push_back(im == 0.0 ? Value::float64(re) : Value::complex(re, im));
  }
  return roots;
}

}  // namespace qv::la
