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
#include <span>
#include <utility>
#include <vector>

#include "procedures/exact_polynomial.hpp"
#include "procedures/float_range.hpp"

namespace qv::la {
namespace {

using py::Rational;

ComplexRational times(const ComplexRational& a, const ComplexRational& b) {
  if (a.im.is_zero() && b.im.is_zero()) return {a.re * b.re, Rational(0)};
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// |Re z| + |Im z| and max(|Re z|, |Im z|): bounds of |z| from above and below, exact.
Rational modulus_above(const ComplexRational& z) { return z.re.abs() + z.im.abs(); }
Rational modulus_below(const ComplexRational& z) {
  const Rational a = z.re.abs(), b = z.im.abs();
  return compare(a, b) < 0 ? b : a;
}

// 2^ceil(log2 r) for r > 0: a radius no smaller than r whose powers stay powers of two.
Rational power_of_two_above(const Rational& r) {
  if (r.sign() <= 0) return r;
  std::int64_t k = static_cast<std::int64_t>(r.numerator().bit_length()) -
                   static_cast<std::int64_t>(r.denominator().bit_length());
  while (compare(la_exact_power_of_two(k), r) < 0) ++k;
  while (compare(la_exact_power_of_two(k - 1), r) >= 0) --k;
  return la_exact_power_of_two(k);
}

// A disk |z - centre| < radius and the claims it stands for.
struct Disk {
  ComplexRational centre;
  Rational radius{0};
  std::vector<std::size_t> claims;
};

// The disk around the claims `members`, each with its own radius: centred at their mean, reaching
// past each member's own disk (the distance bounded from above).
Disk enclosing_disk(std::span<const ComplexRational> claims, std::span<const Rational> radii,
                    std::vector<std::size_t> members) {
  Disk disk;
  for (std::size_t i : members) {
    disk.centre.re = disk.centre.re + claims[i].re;
    disk.centre.im = disk.centre.im + claims[i].im;
  }
  const Rational count(static_cast<std::int64_t>(members.size()));
  disk.centre.re = disk.centre.re / count;
  disk.centre.im = disk.centre.im / count;
  for (std::size_t i : members) {
    const ComplexRational gap{claims[i].re - disk.centre.re, claims[i].im - disk.centre.im};
    const Rational reach = modulus_above(gap) + radii[i];
    if (compare(disk.radius, reach) < 0) disk.radius = reach;
  }
  disk.radius = power_of_two_above(disk.radius);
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

}  // namespace

std::vector<ComplexRational> la_taylor_coefficients(const ExactPolynomial& p, const ComplexRational& c) {
  std::vector<ComplexRational> a;
  for (const Rational& coefficient : p) a.push_back(ComplexRational{coefficient, Rational(0)});
  // Repeated synthetic division by (z - c): after pass i, a[i] is the i-th Taylor coefficient.
  for (std::size_t i = 0; i + 1 < a.size(); ++i)
    for (std::size_t j = a.size() - 1; j-- > i;) {
      const ComplexRational carried = times(a[j + 1], c);
      a[j].re = a[j].re + carried.re;
      a[j].im = a[j].im + carried.im;
    }
  return a;
}

namespace {

// Whether every claim is a root of p, each as many times as it is claimed: the Taylor coefficients
// at it vanish exactly below that order and not at it.
bool claims_are_exact_roots(const ExactPolynomial& p, std::span<const ComplexRational> claims) {
  for (std::size_t i = 0; i < claims.size(); ++i) {
    std::size_t times = 0;
    bool first = true;
    for (std::size_t j = 0; j < claims.size(); ++j) {
      if (!equal(claims[i], claims[j])) continue;
      first = first && j >= i;
      ++times;
    }
    if (!first) continue;
    const std::vector<ComplexRational> a = la_taylor_coefficients(p, claims[i]);
    for (std::size_t k = 0; k <= times; ++k) {
      const bool zero = a[k].re.is_zero() && a[k].im.is_zero();
      if (zero != (k < times)) return false;
    }
  }
  return true;
}

}  // namespace

bool la_disk_holds_roots(const ExactPolynomial& p, const ComplexRational& centre, const Rational& radius,
                         std::size_t k) {
  if (k + 1 > p.size() || radius.sign() <= 0) return false;
  const std::vector<ComplexRational> a = la_taylor_coefficients(p, centre);
  // Pellet: |a_k| R^k > sum over j != k of |a_j| R^j, the right side bounded from above.
  Rational others(0);
  Rational power(1);
  Rational kth_power(1);
  for (std::size_t j = 0; j < a.size(); ++j) {
    if (j == k) {
      kth_power = power;
    } else {
      others = others + modulus_above(a[j]) * power;
    }
    power = power * radius;
  }
  const ComplexRational& ak = a[k];
  const Rational lead2 = (ak.re * ak.re + ak.im * ak.im) * kth_power * kth_power;
  return compare(lead2, others * others) > 0;
}

double la_counted_root_deviation(const ExactPolynomial& p, std::span<const ComplexRational> claims,
                                 const Rational& floor) {
  if (claims.size() + 1 != p.size()) return -1.0;
  if (claims_are_exact_roots(p, claims)) return 0.0;
  std::vector<Rational> sizes;
  for (const ComplexRational& z : claims) sizes.push_back(modulus_below(z));
  for (int e = kFirstRadiusExponent; e <= kLastRadiusExponent; e += kRadiusStep) {
    const Rational t = la_exact_power_of_two(e);
    std::vector<Rational> radii;
    for (const Rational& size : sizes) radii.push_back(t * size + floor);
    const std::vector<Disk> disks = disjoint_disks(claims, radii);
    const bool every = std::all_of(disks.begin(), disks.end(), [&](const Disk& disk) {
      return la_disk_holds_roots(p, disk.centre, disk.radius, disk.claims.size());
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
