// Roots of exact polynomials refined: in floats by Newton's method with every step exact, and in
// MPFR by Aberth's simultaneous iteration, started on the circles of the polynomial's Newton polygon
// (so that roots spread from 1e-300 to 1e300 all start near their size), each proved by the
// Weierstrass inclusion: with W_i = q(z_i) / prod (z_i - z_j), the disks |z - z_i| <= d |W_i| hold
// every root, a disk apart from the others exactly one.
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "exact/conjugate_matching.hpp"
#include "exact/exact_polynomial.hpp"
#include "exact/exact_polynomial_integer.hpp"
#include "py/convert.hpp"
#include "pympf/mpf.hpp"

namespace qv::la {
namespace {

using py::Rational;
using Big = pympf::BigFloat;

// An MPFR number of the given precision set to 0 (a new one is NaN).
Big zero(mpfr_prec_t precision) {
  Big x(precision);
  mpfr_set_zero(x.get(), 1);
  return x;
}

// A complex number of two MPFR parts at one precision, 0 when made.
struct BigComplex {
  explicit BigComplex(mpfr_prec_t precision) : re(zero(precision)), im(zero(precision)) {}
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
// Sweeps without the largest correction halving after which a precision is given up (see aberth).
constexpr int kStagnantSweeps = 12;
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

// Aberth sweeps on q (degree d = z.size()) until every correction is below 2^-(p - 8) of its root,
// or until the largest correction has not halved for kStagnantSweeps sweeps: roots closer together
// than the working precision resolves only jitter at its rounding, and the precision is raised.
void aberth(const std::vector<Big>& q, std::vector<BigComplex>& z) {
  const mpfr_prec_t p = precision_of(z[0]);
  BigComplex one(p);
  mpfr_set_ui(one.re.get(), 1, MPFR_RNDN);
  long best = 0;  // the least, over the sweeps so far, of the largest correction's binary order
  int stagnant = 0;
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    bool settled = true;
    long largest = std::numeric_limits<long>::min();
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
      const Big size = modulus(step);
      if (!below(size, modulus(z[i]), static_cast<long>(p) - 8)) settled = false;
      if (!mpfr_zero_p(size.get()) && !is_zero(z[i]))
        largest = std::max(largest, static_cast<long>(mpfr_get_exp(size.get()) - mpfr_get_exp(modulus(z[i]).get())));
    }
    if (settled) break;
    if (sweep == 0 || largest < best - 1) {
      best = largest;
      stagnant = 0;
    } else if (++stagnant >= kStagnantSweeps) {
      break;
    }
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

// The coefficients of `exact` at precision p, and Aberth's sweeps on them from z: the starting
// points where z is empty, else z's centres of the precision before, rounded to p.
std::vector<Big> sweep_at_precision(const ExactPolynomial& exact, mpfr_prec_t p, std::vector<BigComplex>& z) {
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
  if (z.size() + 1 == q.size()) aberth(q, z);
  return q;
}

}  // namespace

std::optional<std::vector<std::pair<double, double>>> la_poly_included_roots(const ExactPolynomial& exact,
                                                                         std::int64_t real) {
  std::vector<BigComplex> z;
  for (mpfr_prec_t p = kFirstPrecision; p <= kLastPrecision; p *= 2) {
    const std::vector<Big> q = sweep_at_precision(exact, p, z);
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
    const auto mirror_distance = [&](std::size_t u, std::size_t l) {
      BigComplex mirror = lower[l];
      mpfr_neg(mirror.im.get(), mirror.im.get(), MPFR_RNDN);
      return modulus(sum(upper[u], mirror, true));
    };
    const std::vector<std::size_t> match =
        la_match_conjugates(upper.size(), lower.size(), [&](std::size_t u, std::size_t a, std::size_t b) {
          return mpfr_less_p(mirror_distance(u, a).get(), mirror_distance(u, b).get()) != 0;
        });
    for (std::size_t u = 0; u < upper.size(); ++u) {
      const BigComplex& w = lower[match[u]];
      BigComplex mean = sum(upper[u], w);
      mpfr_sub(mean.im.get(), upper[u].im.get(), w.im.get(), MPFR_RNDN);
      mpfr_div_2ui(mean.re.get(), mean.re.get(), 1, MPFR_RNDN);
      mpfr_div_2ui(mean.im.get(), mean.im.get(), 1, MPFR_RNDN);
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

bool la_poly_visit_root_moduli(const ExactPolynomial& exact,
                               const std::function<bool(const std::vector<Rational>&)>& visit) {
  std::size_t zeros = 0;
  while (zeros < exact.size() && exact[zeros].is_zero()) ++zeros;
  if (zeros + 1 >= exact.size()) return visit(std::vector<Rational>(zeros, Rational(0)));
  const ExactPolynomial nonzero(exact.begin() + static_cast<std::ptrdiff_t>(zeros), exact.end());
  std::vector<BigComplex> z;
  for (mpfr_prec_t p = kFirstPrecision; p <= kLastPrecision; p *= 2) {
    sweep_at_precision(nonzero, p, z);
    if (z.size() + 1 != nonzero.size()) return false;
    std::vector<Rational> moduli(zeros, Rational(0));
    for (const BigComplex& point : z) {
      const Big size = modulus(point);
      if (!mpfr_number_p(size.get())) return false;
      py::Mpq value;
      mpfr_get_q(value.get(), size.get());
      moduli.push_back(Rational::from_mpq(value.get()));
    }
    std::sort(moduli.begin(), moduli.end(), [](const Rational& a, const Rational& b) { return compare(a, b) < 0; });
    if (visit(moduli)) return true;
  }
  return false;
}

std::optional<double> la_newton_refined_root(const ExactPolynomial& p, double x) {
  // On p's integer form, whose steps are those of p: each a fraction with no gcd reduced, which on a
  // polynomial of thousands of digits is most of the cost of an iteration's own-size eigenvalue.
  return la_integer_newton_refined_root(la_poly_integer_form(p), 0, x);
}

}  // namespace qv::la
