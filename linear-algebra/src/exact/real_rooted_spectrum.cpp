// Claims judged by exact root counts on a real-rooted polynomial, and refined by exact Newton steps.
//
// For a polynomial whose roots are all real, the number of sign changes in its coefficients is the
// number of its positive roots (Descartes' bound is then exact), so the roots above a point a are
// the sign changes of p(x + a). The shift is done on integers: with a = u / d, the polynomial
// d^n p((y + u) / d) has integer coefficients and its positive roots are the roots of p above a.
//
// A polynomial kept in coordinates divided by 10^e (real_rooted_spectrum.hpp) is counted at short
// dyadic bounds on each mapped end and stepped by Newton at the exactly mapped point, so that every
// count and every iterate is the one the undivided polynomial gives: every verdict and every
// refined value is unchanged, and a matrix scaled as a whole costs about what the unscaled one costs.
#include "exact/real_rooted_spectrum.hpp"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "exact/answer_range.hpp"
#include "exact/exact_polynomial.hpp"
#include "exact/exact_polynomial_integer.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "exact/request_memo.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using py::Mpz;
using py::PyResultOf;
using py::Rational;
using py::Value;

// The exact value of a finite double.
Rational exact(double x) {
  auto r = py::float_as_ratio(x);
  return r ? *r : Rational(0);
}

// The number of roots above a (strictly) and at a: the sign changes of the shifted polynomial and
// the number of its vanishing low coefficients.
std::pair<int, int> roots_above_and_at(const RealRootedPolynomial& p, const Rational& a) {
  const std::size_t n = p.coefficients.size() - 1;
  const Mpz u = a.numerator();
  const Mpz d = a.denominator();
  std::vector<Mpz> q(n + 1);
  // The points counted at are mostly dyadic (half-way points, dyadic bounds), whose powers of d are
  // shifts: on a polynomial of thousands of digits each product would cost as much as the shift
  // of the variable itself.
  const std::size_t bits = mpz_sizeinbase(d.get(), 2) - 1;
  if (mpz_scan1(d.get(), 0) == bits) {
    for (std::size_t j = 0; j <= n; ++j)
      mpz_mul_2exp(q[j].get(), p.coefficients[j].get(), static_cast<mp_bitcnt_t>(bits * (n - j)));
  } else {
    Mpz power(1);
    for (std::size_t j = n + 1; j-- > 0;) {
      mpz_mul(q[j].get(), p.coefficients[j].get(), power.get());
      mpz_mul(power.get(), power.get(), d.get());
    }
  }
  // q(y) becomes q(y + u): n passes of synthetic division by (y - (-u)).
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = n; j-- > i;) mpz_addmul(q[j].get(), u.get(), q[j + 1].get());
  std::size_t low = 0;
  while (low <= n && q[low].sign() == 0) ++low;
  int changes = 0;
  int previous = 0;
  for (std::size_t j = low; j <= n; ++j) {
    const int s = q[j].sign();
    if (s == 0) continue;
    if (previous != 0 && s != previous) ++changes;
    previous = s;
  }
  return {changes, static_cast<int>(low)};
}

// The significand length of the dyadic bounds on a mapped end: 64 bits keep the shifted
// polynomial's integers as short as an unscaled claim's, and the bounds decide the count at the end
// itself unless a root lies within 2^-63 of it, relative to it.
constexpr std::int64_t kBoundBits = 64;

// Dyadic rationals down <= x / 10^e <= up with kBoundBits-bit numerators (both x / 10^e where it is
// one), for x other than 0.
std::pair<Rational, Rational> dyadic_bounds(const Rational& x, int e) {
  Mpz N = x.numerator();
  Mpz D = x.denominator();
  la_times_power_of_ten(N, D, -e);
  const std::int64_t k = kBoundBits - la_rough_binary_exponent(N, D);
  if (k >= 0)
    mpz_mul_2exp(N.get(), N.get(), static_cast<mp_bitcnt_t>(k));
  else
    mpz_mul_2exp(D.get(), D.get(), static_cast<mp_bitcnt_t>(-k));
  Mpz down, up;
  mpz_fdiv_q(down.get(), N.get(), D.get());
  mpz_cdiv_q(up.get(), N.get(), D.get());
  const auto dyadic = [k](Mpz m) {
    Mpz scale;
    if (k < 0) {
      mpz_mul_2exp(m.get(), m.get(), static_cast<mp_bitcnt_t>(-k));
      return Rational::from_mpz(m.get());
    }
    mpz_setbit(scale.get(), static_cast<mp_bitcnt_t>(k));
    return Rational::from_parts(m.get(), scale.get());
  };
  return {dyadic(std::move(down)), dyadic(std::move(up))};
}

// The spectrum's roots strictly above x, or with `at` those at x too (x in the spectrum's
// coordinates).
int roots_beyond(const RealRootedPolynomial& p, const Rational& x, bool at) {
  const RootsAboveAndAt counts = la_roots_above_and_at(p, x);
  return counts.above + (at ? counts.at : 0);
}

// The number of vanishing low coefficients: the multiplicity of the root 0.
std::size_t zero_roots(const RealRootedPolynomial& p) {
  std::size_t z = 0;
  while (z + 1 < p.coefficients.size() && p.coefficients[z].sign() == 0) ++z;
  return z;
}

// One claim's interval [lo, hi] and where the claim stands in the caller's list.
struct Interval {
  Rational lo, hi;
  std::size_t index;
};

// The interval of the exact claim x, at least `floor_width` wide on either side.
Interval interval_of(const Rational& x, double band, const Rational& floor_width, bool squares, std::size_t index) {
  Rational width = exact(band) * x.abs();
  if (compare(width, floor_width) < 0) width = floor_width;
  Rational lo = x - width;
  if (squares && lo.sign() < 0) lo = Rational(0);
  return Interval{std::move(lo), x + width, index};
}

// A float claim's floor is two units of the smallest subnormal.
Interval interval_of(double v, double band, bool squares, std::size_t index) {
  static const Rational floor_width = la_exact_power_of_two(float_range::kRealClaimFloorExponent);
  return interval_of(exact(v), band, floor_width, squares, index);
}

// The claims grouped where their intervals overlap, each group with whether its interval holds
// exactly as many roots as it has claims.
struct Group {
  std::vector<std::size_t> members;
  bool holds = false;
};

// The intervals of float claims, each with its place among them.
std::vector<Interval> intervals_of(const std::vector<double>& claims, double band, bool squares) {
  std::vector<Interval> intervals;
  for (std::size_t i = 0; i < claims.size(); ++i) intervals.push_back(interval_of(claims[i], band, squares, i));
  return intervals;
}

std::vector<Group> judged_groups(const RealRootedPolynomial& p, const std::vector<double>& claims, double band,
                                 bool squares) {
  std::vector<Interval> intervals = intervals_of(claims, band, squares);
  std::sort(intervals.begin(), intervals.end(),
            [](const Interval& a, const Interval& b) { return compare(a.lo, b.lo) < 0; });
  std::vector<Group> groups;
  std::size_t start = 0;
  while (start < intervals.size()) {
    Rational lo = intervals[start].lo;
    Rational hi = intervals[start].hi;
    Group group;
    group.members.push_back(intervals[start].index);
    std::size_t next = start + 1;
    while (next < intervals.size() && compare(intervals[next].lo, hi) <= 0) {
      if (compare(intervals[next].hi, hi) > 0) hi = intervals[next].hi;
      group.members.push_back(intervals[next].index);
      ++next;
    }
    if (squares) {
      lo = lo * lo;
      hi = hi * hi;
    }
    group.holds = la_count_roots_between(p, lo, hi) == static_cast<int>(group.members.size());
    groups.push_back(std::move(group));
    start = next;
  }
  return groups;
}

// Whether each claim's interval holds the root of its own rank, claims and roots both ascending (for
// `squares` the roots read as v^2), in the claims' order: the intervals rise with their claims, so
// the claims can be matched one to one with roots inside their intervals exactly when the claim of
// rank i and the root of rank i can. Unlike a group's count, this holds no claim to a root that only
// its neighbour's interval reaches.
std::vector<bool> ranked_verdicts(const RealRootedPolynomial& p, std::vector<Interval> intervals, bool squares) {
  const int n = static_cast<int>(p.coefficients.size()) - 1;
  std::vector<bool> verdicts(intervals.size(), false);
  std::stable_sort(intervals.begin(), intervals.end(),
                   [](const Interval& a, const Interval& b) { return compare(a.lo, b.lo) < 0; });
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    Rational lo = intervals[i].lo;
    Rational hi = intervals[i].hi;
    if (squares) {
      lo = lo * lo;
      hi = hi * hi;
    }
    const RootsAboveAndAt from_lo = la_roots_above_and_at(p, lo);
    const int below_lo = n - from_lo.above - from_lo.at;
    const int up_to_hi = n - la_roots_above_and_at(p, hi).above;
    const int rank = static_cast<int>(i);
    verdicts[intervals[i].index] = below_lo <= rank && up_to_hi > rank;
  }
  return verdicts;
}

std::vector<bool> ranked_verdicts(const RealRootedPolynomial& p, const std::vector<double>& claims, double band,
                                  bool squares) {
  return ranked_verdicts(p, intervals_of(claims, band, squares), squares);
}

bool all_hold(const std::vector<bool>& verdicts) {
  return std::all_of(verdicts.begin(), verdicts.end(), [](bool v) { return v; });
}

// Newton's polynomial, in the divided coordinates of p: p itself, or for singular values p(s^2)
// without p's zero roots, whose roots are +-sigma / 10^(exponent / 2) for the nonzero sigma (the
// Gram polynomial's exponent is even).
IntegerPolynomial integer_newton_polynomial(const RealRootedPolynomial& p, bool squares) {
  if (!squares) return p.coefficients;
  IntegerPolynomial c;
  for (std::size_t k = zero_roots(p); k < p.coefficients.size(); ++k) {
    if (!c.empty()) c.emplace_back();
    c.push_back(p.coefficients[k]);
  }
  return c;
}

bool in_order(const std::vector<double>& values, bool descending) {
  for (std::size_t i = 0; i + 1 < values.size(); ++i)
    if (descending ? values[i] < values[i + 1] : values[i] > values[i + 1]) return false;
  return true;
}

// The integer form of exact coefficients c, without its trailing zeros (the zero polynomial keeps
// one).
RealRootedPolynomial integer_form(const std::vector<Rational>& c) {
  RealRootedPolynomial p;
  p.coefficients = la_poly_integer_form(c);
  while (p.coefficients.size() > 1 && p.coefficients.back().sign() == 0) p.coefficients.pop_back();
  return p;
}

}  // namespace

RealRootedPolynomial la_real_rooted(const std::vector<Rational>& c) { return integer_form(c); }

// Both counts fall as the point rises, so where the two bounds on x / 10^e agree (no root lies
// between them) the counts at x / 10^e are those above the upper bound, and none at it; only a root
// between them needs the exact point, whose integers carry the power of ten.
RootsAboveAndAt la_roots_above_and_at(const RealRootedPolynomial& p, const Rational& x) {
  const auto counted = [](std::pair<int, int> above_and_at) {
    return RootsAboveAndAt{above_and_at.first, above_and_at.second};
  };
  if (p.exponent == 0 || x.sign() == 0) return counted(roots_above_and_at(p, x));
  const auto [down, up] = dyadic_bounds(x, p.exponent);
  const int above_up = roots_above_and_at(p, up).first;
  if (down == up) return counted(roots_above_and_at(p, up));
  const auto [above_down, at_down] = roots_above_and_at(p, down);
  if (above_down + at_down == above_up) return RootsAboveAndAt{above_up, 0};
  return counted(roots_above_and_at(p, x * la_exact_power_of_ten(-p.exponent)));
}

PyResultOf<RealRootedPolynomial> la_symmetric_spectrum_polynomial(const Value& A) {
  QV_TRY(scaled, la_scaled_exact_matrix(A));
  RealRootedPolynomial p = integer_form(la_characteristic_polynomial_of(scaled.divided().entries()));
  p.exponent = static_cast<int>(scaled.q());
  return p;
}

namespace {

// det(x I - G) for the smaller Gram matrix G of the exact E, as la_gram_spectrum_polynomial makes it.
RealRootedPolynomial gram_polynomial_of(const ScaledExactMatrix& A) {
  const ExactMatrix& E = A.divided();
  // G = E^T E (n x n) or E E^T (m x m), whichever is smaller.
  const ExactMatrix G = E.gram(E.cols() <= E.rows());
  RealRootedPolynomial p = integer_form(la_characteristic_polynomial_of(G.entries()));
  p.exponent = static_cast<int>(2 * A.q());
  return p;
}

}  // namespace

PyResultOf<RealRootedPolynomial> la_gram_spectrum_polynomial(const Value& A) {
  QV_TRY(scaled, la_scaled_exact_matrix(A));
  return la_gram_spectrum_polynomial(scaled);
}

PyResultOf<RealRootedPolynomial> la_gram_spectrum_polynomial(const ScaledExactMatrix& A) {
  const RationalMatrix& exact = A.entries().entries();
  // Reordering A's rows, or reversing the order of its columns (as the low-rank check does),
  // reorders the rows and columns of E^T E and of E E^T alike and so keeps their polynomial. The key
  // is the same for all those matrices: the rows sorted, or the reversed rows sorted, whichever
  // comes first.
  const auto row_order = [](const std::vector<Rational>& a, const std::vector<Rational>& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](const Rational& x, const Rational& y) { return compare(x, y) < 0; });
  };
  RationalMatrix rows = exact, reversed = exact;
  for (auto& row : reversed) std::reverse(row.begin(), row.end());
  std::sort(rows.begin(), rows.end(), row_order);
  std::sort(reversed.begin(), reversed.end(), row_order);
  const bool first = !std::lexicographical_compare(reversed.begin(), reversed.end(), rows.begin(), rows.end(), row_order);
  // The polynomial is formed on E / 10^q with its exponent 2q: the key holds q beside the rows.
  return la_remembered(&RequestMemo::gram_polynomials, std::pair{first ? rows : reversed, A.q()},
                       [&]() -> PyResultOf<RealRootedPolynomial> { return gram_polynomial_of(A); });
}

int la_count_roots_between(const RealRootedPolynomial& p, const Rational& lo, const Rational& hi) {
  return roots_beyond(p, lo, true) - roots_beyond(p, hi, false);
}

bool la_claims_hold(const RealRootedPolynomial& p, const std::vector<double>& claims, double band, bool squares) {
  if (claims.size() + 1 != p.coefficients.size()) return false;
  for (double v : claims)
    if (!std::isfinite(v) || (squares && v < 0.0)) return false;
  for (const Group& group : judged_groups(p, claims, band, squares))
    if (!group.holds) return false;
  return true;
}

bool la_holds_as_ordered_root(const RealRootedPolynomial& p, double v, std::size_t rank, double band, bool squares) {
  if (!std::isfinite(v) || (squares && v < 0.0) || rank == 0) return false;
  Interval around = interval_of(v, band, squares, 0);
  if (squares) {
    around.lo = around.lo * around.lo;
    around.hi = around.hi * around.hi;
  }
  const int above = roots_beyond(p, around.hi, false);
  const int inside = roots_beyond(p, around.lo, true) - above;
  const int wanted = static_cast<int>(rank);
  return above < wanted && above + inside >= wanted;
}

std::vector<double> la_refined_claims(const RealRootedPolynomial& p, const std::vector<double>& claims, bool squares,
                                      bool descending) {
  std::vector<double> given = claims;
  if (given.size() + 1 != p.coefficients.size()) return given;
  for (double v : given)
    if (!std::isfinite(v)) return given;
  if (squares) {
    // The smallest claims stand for the zero roots, which are exactly 0.
    std::vector<std::size_t> order(given.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&given](std::size_t a, std::size_t b) { return given[a] < given[b]; });
    const std::size_t z = zero_roots(p);
    for (std::size_t i = 0; i < z && i < order.size(); ++i) given[order[i]] = 0.0;
  }
  const std::vector<bool> verdicts = ranked_verdicts(p, given, kLastPlaceBand, squares);
  if (all_hold(verdicts)) return given;
  const IntegerPolynomial P = integer_newton_polynomial(p, squares);
  const int e = squares ? p.exponent / 2 : p.exponent;
  std::vector<double> refined = given;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (verdicts[i] || (squares && given[i] == 0.0)) continue;
    const std::optional<double> root = la_integer_newton_refined_root(P, e, given[i]);
    if (root) refined[i] = squares ? std::fabs(*root) : *root;
  }
  const bool refined_holds = in_order(refined, descending) && la_claims_hold(p, refined, kClaimBand, squares);
  return refined_holds ? refined : given;
}

bool la_claims_hold_by_rank(const RealRootedPolynomial& p, const std::vector<double>& claims, double band,
                            bool squares) {
  if (claims.size() + 1 != p.coefficients.size()) return false;
  for (double v : claims)
    if (!std::isfinite(v) || (squares && v < 0.0)) return false;
  return all_hold(ranked_verdicts(p, claims, band, squares));
}

bool la_scaled_claims_hold_by_rank(const RealRootedPolynomial& p, const std::vector<ScaledDouble>& claims,
                                   double band, bool squares) {
  if (claims.size() + 1 != p.coefficients.size()) return false;
  std::vector<Interval> intervals;
  for (std::size_t i = 0; i < claims.size(); ++i) {
    const ScaledDouble& v = claims[i];
    if (!std::isfinite(v.fraction) || (squares && v.fraction < 0.0)) return false;
    intervals.push_back(interval_of(exact(v.fraction) * la_exact_power_of_two(v.exponent), band, Rational(0), squares, i));
  }
  return all_hold(ranked_verdicts(p, std::move(intervals), squares));
}

namespace {

// Whether the values, fractions and exponents, fall from first to last (equal ones allowed).
bool descending_scaled(const std::vector<ScaledDouble>& values) {
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    const ScaledDouble &a = values[i], &b = values[i + 1];
    if (b.fraction == 0.0) continue;
    if (a.fraction == 0.0 || a.exponent < b.exponent || (a.exponent == b.exponent && a.fraction < b.fraction))
      return false;
  }
  return true;
}

// The singular values found exactly on the Gram polynomial p, largest first.
PyResultOf<std::vector<ScaledDouble>> exact_sigma(const RealRootedPolynomial& p) {
  return la_remembered(&RequestMemo::singular_values, p, [&]() -> PyResultOf<std::vector<ScaledDouble>> {
    NearestRoots found = la_nearest_roots(p, true, std::nullopt);
    std::reverse(found.values.begin(), found.values.end());
    return std::move(found.values);
  });
}

}  // namespace

PyResultOf<std::vector<ScaledDouble>> la_refined_sigma(const Value& A, std::vector<ScaledDouble> sigma) {
  std::vector<double> values;
  for (const auto& s : sigma) values.push_back(la_times_power_of_two(s.fraction, s.exponent));
  QV_TRY(p, la_gram_spectrum_polynomial(A));
  const std::vector<double> refined = la_refined_claims(p, values, true, true);
  for (std::size_t k = 0; k < sigma.size(); ++k)
    if (refined[k] != values[k])
      sigma[k] = refined[k] == 0.0 ? ScaledDouble{} : la_fraction_and_exponent(refined[k]);
  if (descending_scaled(sigma) && la_scaled_claims_hold_by_rank(p, sigma, kLastPlaceBand, true)) return sigma;
  // The sweeps' values, refined, are still more than a few units in their last place off.
  return exact_sigma(p);
}

namespace {

// The exact value of a fraction and an exponent.
Rational exact_scaled(const ScaledDouble& v) { return exact(v.fraction) * la_exact_power_of_two(v.exponent); }

// The ends of the intervals of `values`, largest first with ranks from `first`, squared and summed,
// where each interval holds the root of its rank; nothing where one does not.
std::optional<std::pair<Rational, Rational>> tail_bounds(const RealRootedPolynomial& p, std::size_t first,
                                                         const std::vector<ScaledDouble>& values, double band) {
  Rational low(0), high(0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i].fraction) || values[i].fraction < 0.0) return std::nullopt;
    const Interval around = interval_of(exact_scaled(values[i]), band, Rational(0), true, i);
    const Rational lo = around.lo * around.lo, hi = around.hi * around.hi;
    const int rank = static_cast<int>(first + i);
    const int above = roots_beyond(p, hi, false);
    if (!(above < rank && roots_beyond(p, lo, true) >= rank)) return std::nullopt;
    low = low + lo;
    high = high + hi;
  }
  return std::pair(std::move(low), std::move(high));
}

}  // namespace

bool la_holds_as_tail_length(const RealRootedPolynomial& p, std::size_t first, const std::vector<ScaledDouble>& tail,
                             double v, double band) {
  if (!std::isfinite(v) || v < 0.0 || first == 0) return false;
  const std::size_t r = p.coefficients.size() - 1;
  if (first > r + 1) return false;
  std::optional<std::pair<Rational, Rational>> bounds;
  if (tail.size() == r + 1 - first) bounds = tail_bounds(p, first, tail, band);
  if (!bounds) {
    // Each the number of 53 bits nearest its root: within 2^-53 of itself.
    const PyResultOf<std::vector<ScaledDouble>> all = exact_sigma(p);
    if (!all) return false;
    const std::vector<ScaledDouble> exact_tail(all->begin() + static_cast<std::ptrdiff_t>(first - 1), all->end());
    bounds = tail_bounds(p, first, exact_tail, 0x1p-52);
    if (!bounds) return false;
  }
  // v's own interval, as a claim's: at least two units of the smallest subnormal either side.
  const Interval around = interval_of(v, band, true, 0);
  return compare(around.hi * around.hi, bounds->first) >= 0 && compare(around.lo * around.lo, bounds->second) <= 0;
}

PyResultOf<std::vector<ScaledDouble>> la_exact_sigma(const Value& A) {
  QV_TRY(p, la_gram_spectrum_polynomial(A));
  return exact_sigma(p);
}

PyResultOf<std::vector<ScaledDouble>> la_exact_sigma_of(const RealRootedPolynomial& p) { return exact_sigma(p); }

namespace {

PyResultOf<std::vector<double>> floats_of(const Value& list) {
  QV_TRY(items, py::py_iter_collect(list));
  std::vector<double> values;
  for (const Value& x : items) {
    QV_TRY(d, py::py_as_f64(x));
    values.push_back(d);
  }
  return values;
}

// The eigenvalues found exactly, as floats, ascending: refused where one is beyond the floats, or is
// nonzero but nearest 0.0, each with its decimal order, as every answer out of range is.
py::PyResult exact_eigenvalues(const RealRootedPolynomial& p) {
  const NearestRoots found = la_nearest_roots(p, false, float_range::kLowestSubnormal);
  std::vector<Value> items;
  for (const ScaledDouble& v : found.values) {
    QV_TRY_VOID(la_scaled_size_refusal(v.fraction, v.exponent, "eigenvalues", BelowNormal::kKept));
    items.push_back(Value::float64(la_times_power_of_two(v.fraction, v.exponent)));
  }
  if (found.vanished > 0) return la_refuse_out_of_range("eigenvalues", found.vanished_order);
  return py::make_list(std::move(items));
}

}  // namespace

py::PyResult la_refined_eigenvalues(const Value& A, const Value& eigenvalues) {
  QV_TRY(values, floats_of(eigenvalues));
  QV_TRY(p, la_symmetric_spectrum_polynomial(A));
  const std::vector<double> refined = la_refined_claims(p, values, false, false);
  // Found exactly where the iteration's values, refined, are still more than a few units in their
  // last place off.
  if (!in_order(refined, false) || !la_claims_hold_by_rank(p, refined, kLastPlaceBand, false))
    return exact_eigenvalues(p);
  // A claim of 0.0 holds within two units of the smallest subnormal, so it passes for a nonzero
  // eigenvalue far below the floats (-1e-340 of [[1, 1e-170], [1e-170, 0]]) as well as for 0; only
  // as many 0.0 as p has zero roots are 0, and otherwise the exact roots say what the others are.
  const auto zeros = static_cast<std::size_t>(std::count(refined.begin(), refined.end(), 0.0));
  if (zeros > zero_roots(p)) return exact_eigenvalues(p);
  QV_TRY(items, py::py_iter_collect(eigenvalues));
  for (std::size_t k = 0; k < items.size(); ++k)
    if (refined[k] != values[k]) items[k] = Value::float64(refined[k]);
  return py::make_list(std::move(items));
}

PyResultOf<bool> la_symmetric_eigenvalue_claims_hold(const Value& A, const Value& claimed) {
  QV_TRY(values, floats_of(claimed));
  QV_TRY(p, la_symmetric_spectrum_polynomial(A));
  return la_claims_hold(p, values, kClaimBand, false);
}

}  // namespace qv::la
