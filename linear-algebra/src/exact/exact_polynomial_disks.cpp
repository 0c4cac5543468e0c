// Claimed roots judged by counting the polynomial's roots in small disks around them, exactly. A
// Newton step divides by p'(l), which is 0 or tiny where roots lie closer than the claims' rounding
// (a double root, a pair 1e-20 apart claimed as 1.0 twice); a count in a disk is not: a cluster of
// k claims is right when the disk around them holds exactly k roots, counted with multiplicity.
// The count is Pellet's test on the Taylor coefficients at the disk's centre, a sufficient condition
// by Rouche's theorem, so a disk it passes holds that many roots; where it cannot tell, the claims
// are not taken as proved.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "exact/exact_polynomial.hpp"
#include "exact/exact_polynomial_integer.hpp"
#include "exact/float_range.hpp"

namespace qv::la {
namespace {

using py::Rational;

// Pellet's test for |w| < 1 on the coefficients a_j 2^(j shift): |A_k| > sum over j != k of |A_j|,
// with |A_j| bounded above by |Re| + |Im| and |A_k| compared exactly, squared.
bool pellet(const std::vector<GaussianInteger>& a, std::int64_t shift, std::size_t k) {
  py::Mpz others, term, lead2;
  for (std::size_t j = 0; j < a.size(); ++j) {
    const auto bits = static_cast<mp_bitcnt_t>(shift * static_cast<std::int64_t>(j));
    if (j == k) {
      mpz_mul(lead2.get(), a[j].re.get(), a[j].re.get());
      mpz_addmul(lead2.get(), a[j].im.get(), a[j].im.get());
      mpz_mul_2exp(lead2.get(), lead2.get(), 2 * bits);
      continue;
    }
    mpz_abs(term.get(), a[j].re.get());
    if (a[j].im.sign() < 0) mpz_sub(term.get(), term.get(), a[j].im.get());
    else mpz_add(term.get(), term.get(), a[j].im.get());
    mpz_mul_2exp(term.get(), term.get(), bits);
    mpz_add(others.get(), others.get(), term.get());
  }
  mpz_mul(others.get(), others.get(), others.get());
  return mpz_cmp(lead2.get(), others.get()) > 0;
}

// Whether the disk |z - centre| < 2^r holds exactly k roots of D p, proved.
bool holds_roots(const IntegerPolynomial& P, const ComplexRational& centre, std::int64_t r, std::size_t k) {
  if (k + 1 > P.size()) return false;
  const auto c = la_dyadic_point(centre, -r);
  if (!c) return false;
  return pellet(la_integer_taylor(P, *c), r + c->S, k);
}

// |Re z| + |Im z| and max(|Re z|, |Im z|): bounds of |z| from above and below, exact.
Rational modulus_above(const ComplexRational& z) { return z.re.abs() + z.im.abs(); }
Rational modulus_below(const ComplexRational& z) {
  const Rational a = z.re.abs(), b = z.im.abs();
  return compare(a, b) < 0 ? b : a;
}

// ceil(log2 r) for r > 0: the exponent of a radius no smaller than r.
std::int64_t exponent_above(const Rational& r) {
  std::int64_t k = la_rough_binary_exponent(r);
  while (compare(la_exact_power_of_two(k), r) < 0) ++k;
  while (compare(la_exact_power_of_two(k - 1), r) >= 0) --k;
  return k;
}

// A disk |z - centre| < 2^exponent and the claims it stands for.
struct Disk {
  ComplexRational centre;
  Rational radius{0};
  std::int64_t exponent = 0;
  std::vector<std::size_t> claims;
};

// The disk around the claims `members`, each with its own radius (> 0): centred at the middle of
// their bounding box (a dyadic point, as the claims are), reaching past each member's own disk (the
// distance bounded from above), its radius a power of two.
Disk enclosing_disk(std::span<const ComplexRational> claims, std::span<const Rational> radii,
                    std::vector<std::size_t> members) {
  Rational low_re = claims[members[0]].re, high_re = low_re, low_im = claims[members[0]].im, high_im = low_im;
  for (std::size_t i : members) {
    if (compare(claims[i].re, low_re) < 0) low_re = claims[i].re;
    if (compare(high_re, claims[i].re) < 0) high_re = claims[i].re;
    if (compare(claims[i].im, low_im) < 0) low_im = claims[i].im;
    if (compare(high_im, claims[i].im) < 0) high_im = claims[i].im;
  }
  Disk disk;
  const Rational half = Rational(1) / Rational(2);
  disk.centre = ComplexRational{(low_re + high_re) * half, (low_im + high_im) * half};
  Rational reach(0);
  for (std::size_t i : members) {
    const ComplexRational gap{claims[i].re - disk.centre.re, claims[i].im - disk.centre.im};
    const Rational own = modulus_above(gap) + radii[i];
    if (compare(reach, own) < 0) reach = own;
  }
  disk.exponent = exponent_above(reach);
  disk.radius = la_exact_power_of_two(disk.exponent);
  disk.claims = std::move(members);
  return disk;
}

// Whether the two disks meet: |c_a - c_b| <= r_a + r_b, compared squared.
bool meet(const Disk& a, const Disk& b) {
  const Rational dx = a.centre.re - b.centre.re, dy = a.centre.im - b.centre.im;
  const Rational reach = a.radius + b.radius;
  return compare(dx * dx + dy * dy, reach * reach) <= 0;
}

// The claims' disks at their radii, those that meet joined into one, until no two meet.
std::vector<Disk> disjoint_disks(std::span<const ComplexRational> claims, std::span<const Rational> radii) {
  std::vector<Disk> disks;
  for (std::size_t i = 0; i < claims.size(); ++i) disks.push_back(enclosing_disk(claims, radii, {i}));
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t a = 0; a < disks.size() && !joined; ++a)
      for (std::size_t b = a + 1; b < disks.size() && !joined; ++b) {
        if (!meet(disks[a], disks[b])) continue;
        std::vector<std::size_t> members = disks[a].claims;
        members.insert(members.end(), disks[b].claims.begin(), disks[b].claims.end());
        std::sort(members.begin(), members.end());
        disks[a] = enclosing_disk(claims, radii, std::move(members));
        disks.erase(disks.begin() + static_cast<std::ptrdiff_t>(b));
        joined = true;
      }
  }
  return disks;
}

// The radii tried, relative to each claim: 2^-50 (a few units in the last place of a double), then
// 16 times larger up to 2^-30, the last below the checks' tolerance of 1e-9.
constexpr int kFirstRadiusExponent = -50;
constexpr int kLastRadiusExponent = -30;
constexpr int kRadiusStep = 4;

bool equal(const ComplexRational& a, const ComplexRational& b) { return a.re == b.re && a.im == b.im; }

// Whether every claim is a root of p, each as many times as it is claimed: the Taylor coefficients
// at it vanish exactly below that order and not at it.
bool claims_are_exact_roots(const IntegerPolynomial& P, std::span<const ComplexRational> claims) {
  for (std::size_t i = 0; i < claims.size(); ++i) {
    std::size_t times = 0;
    bool first = true;
    for (std::size_t j = 0; j < claims.size(); ++j) {
      if (!equal(claims[i], claims[j])) continue;
      first = first && j >= i;
      ++times;
    }
    if (!first) continue;
    const auto c = la_dyadic_point(claims[i], 0);
    if (!c) return false;
    const std::vector<GaussianInteger> a = la_integer_taylor(P, *c);
    for (std::size_t k = 0; k <= times; ++k)
      if (la_is_zero(a[k]) != (k < times)) return false;
  }
  return true;
}

}  // namespace

double la_counted_root_deviation(const ExactPolynomial& p, std::span<const ComplexRational> claims,
                                 const Rational& floor) {
  if (claims.size() + 1 != p.size()) return -1.0;
  const IntegerPolynomial P = la_poly_integer_form(p);
  if (claims_are_exact_roots(P, claims)) return 0.0;
  std::vector<Rational> sizes;
  for (const ComplexRational& z : claims) sizes.push_back(modulus_below(z));
  for (int e = kFirstRadiusExponent; e <= kLastRadiusExponent; e += kRadiusStep) {
    const Rational t = la_exact_power_of_two(e);
    std::vector<Rational> radii;
    for (const Rational& size : sizes) radii.push_back(t * size + floor);
    const std::vector<Disk> disks = disjoint_disks(claims, radii);
    const bool every = std::all_of(disks.begin(), disks.end(), [&](const Disk& disk) {
      return holds_roots(P, disk.centre, disk.exponent, disk.claims.size());
    });
    if (every) return t.to_double();
  }
  // Not proved at any size: how far off the claims are, by their own-size Newton steps, and never
  // below the last size tried.
  const double steps = la_own_size_deviation(p, claims);
  if (steps < 0.0) return -1.0;
  return std::max(steps, la_exact_power_of_two(kLastRadiusExponent + kRadiusStep).to_double());
}

}  // namespace qv::la
