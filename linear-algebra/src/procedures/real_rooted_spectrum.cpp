// Claims judged by exact root counts on a real-rooted polynomial, and refined by exact Newton steps.
//
// For a polynomial whose roots are all real, the number of sign changes in its coefficients is the
// number of its positive roots (Descartes' bound is then exact), so the roots above a point a are
// the sign changes of p(x + a). The shift is done on integers: with a = u / d, the polynomial
// d^n p((y + u) / d) has integer coefficients and its positive roots are the roots of p above a.
#include "procedures/real_rooted_spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "procedures/check.hpp"
#include "procedures/exact_polynomial.hpp"
#include "procedures/float_range.hpp"
#include "procedures/kernels_svd.hpp"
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
  Mpz power(1);
  for (std::size_t j = n + 1; j-- > 0;) {
    mpz_mul(q[j].get(), p.coefficients[j].get(), power.get());
    mpz_mul(power.get(), power.get(), d.get());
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

Interval interval_of(double v, double band, bool squares, std::size_t index) {
  static const Rational floor_width = exact(0x1p-1073);
  const Rational x = exact(v);
  Rational width = exact(band) * x.abs();
  if (compare(width, floor_width) < 0) width = floor_width;
  Rational lo = x - width;
  if (squares && lo.sign() < 0) lo = Rational(0);
  return Interval{std::move(lo), x + width, index};
}

// The claims grouped where their intervals overlap, each group with whether its interval holds
// exactly as many roots as it has claims.
struct Group {
  std::vector<std::size_t> members;
  bool holds = false;
};

std::vector<Group> judged_groups(const RealRootedPolynomial& p, const std::vector<double>& claims, double band,
                                 bool squares) {
  std::vector<Interval> intervals;
  for (std::size_t i = 0; i < claims.size(); ++i) intervals.push_back(interval_of(claims[i], band, squares, i));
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

// The coefficients of Newton's polynomial: p itself, or for singular values p(s^2) without p's
// zero roots, whose roots are +-sigma for the nonzero sigma.
ExactPolynomial newton_polynomial(const RealRootedPolynomial& p, bool squares) {
  ExactPolynomial c;
  if (!squares) {
    for (const Mpz& x : p.coefficients) c.push_back(Rational::from_mpz(x.get()));
    return c;
  }
  for (std::size_t k = zero_roots(p); k < p.coefficients.size(); ++k) {
    if (!c.empty()) c.emplace_back(0);
    c.push_back(Rational::from_mpz(p.coefficients[k].get()));
  }
  return c;
}

bool in_order(const std::vector<double>& values, bool descending) {
  for (std::size_t i = 0; i + 1 < values.size(); ++i)
    if (descending ? values[i] < values[i + 1] : values[i] > values[i + 1]) return false;
  return true;
}

// The integer form of exact coefficients c: c times the common multiple of their denominators.
RealRootedPolynomial integer_form(const std::vector<Rational>& c) {
  Mpz L(1);
  for (const Rational& x : c) mpz_lcm(L.get(), L.get(), x.denominator().get());
  RealRootedPolynomial p;
  for (const Rational& x : c) {
    Mpz numerator = x.numerator();
    Mpz denominator = x.denominator();
    Mpz scaled;
    mpz_divexact(scaled.get(), L.get(), denominator.get());
    mpz_mul(scaled.get(), scaled.get(), numerator.get());
    p.coefficients.push_back(std::move(scaled));
  }
  while (p.coefficients.size() > 1 && p.coefficients.back().sign() == 0) p.coefficients.pop_back();
  return p;
}

// 10^k exactly.
Rational power_of_ten(int k) {
  Mpz p;
  mpz_ui_pow_ui(p.get(), 10, static_cast<unsigned long>(k < 0 ? -k : k));
  if (k >= 0) return Rational::from_mpz(p.get());
  const Mpz one(1);
  return Rational::from_parts(one.get(), p.get());
}

// The matrix divided by 10^q, q about the decimal order of its largest entry, and q: a matrix scaled
// as a whole by a power of ten has the same divided entries, so its exact polynomial costs what the
// unscaled one costs.
std::pair<RationalMatrix, int> divided_by_its_order(RationalMatrix E) {
  double largest = 0.0;
  for (const auto& row : E)
    for (const Rational& x : row) largest = std::fmax(largest, std::fabs(x.to_double()));
  // log10(2) is 0.30103 to the digits that matter here: any q near the order will do.
  const int q = largest > 0.0 && std::isfinite(largest) ? la_binary_exponent(largest) * 30103 / 100000 : 0;
  if (q == 0) return {std::move(E), 0};
  const Rational divisor = power_of_ten(-q);
  for (auto& row : E)
    for (Rational& x : row) x = x * divisor;
  return {std::move(E), q};
}

// The polynomial whose roots are those of c times t: c_k t^(n-k) for the monic c of degree n.
ExactPolynomial roots_times(const ExactPolynomial& c, const Rational& t) {
  ExactPolynomial scaled(c.size());
  Rational power(1);
  for (std::size_t k = c.size(); k-- > 0;) {
    scaled[k] = c[k] * power;
    power = power * t;
  }
  return scaled;
}

}  // namespace

RealRootedPolynomial la_real_rooted(const std::vector<Rational>& c) { return integer_form(c); }

PyResultOf<RealRootedPolynomial> la_symmetric_spectrum_polynomial(const Value& A) {
  QV_TRY(E, la_exact_matrix_entries(A));
  auto [divided, q] = divided_by_its_order(std::move(E));
  return integer_form(roots_times(la_characteristic_polynomial_of(divided), power_of_ten(q)));
}

PyResultOf<RealRootedPolynomial> la_gram_spectrum_polynomial(const Value& A) {
  QV_TRY(exact, la_exact_matrix_entries(A));
  auto [E, q] = divided_by_its_order(std::move(exact));
  const std::size_t m = E.size();
  const std::size_t n = m == 0 ? 0 : E[0].size();
  // G = E^T E (n x n) or E E^T (m x m), whichever is smaller.
  const bool columns = n <= m;
  const std::size_t k = columns ? n : m;
  const std::size_t inner = columns ? m : n;
  RationalMatrix G(k, std::vector<Rational>(k));
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = 0; j < k; ++j) {
      Rational sum(0);
      for (std::size_t t = 0; t < inner; ++t)
        sum = sum + (columns ? E[t][i] * E[t][j] : E[i][t] * E[j][t]);
      G[i][j] = std::move(sum);
    }
  return integer_form(roots_times(la_characteristic_polynomial_of(G), power_of_ten(2 * q)));
}

int la_count_roots_between(const RealRootedPolynomial& p, const Rational& lo, const Rational& hi) {
  const auto [above_lo, at_lo] = roots_above_and_at(p, lo);
  const auto [above_hi, at_hi] = roots_above_and_at(p, hi);
  (void)at_hi;
  return above_lo + at_lo - above_hi;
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
  const int above = roots_above_and_at(p, around.hi).first;
  const int inside = la_count_roots_between(p, around.lo, around.hi);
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
  const std::vector<Group> groups = judged_groups(p, given, kLastPlaceBand, squares);
  if (std::all_of(groups.begin(), groups.end(), [](const Group& g) { return g.holds; })) return given;
  const ExactPolynomial c = newton_polynomial(p, squares);
  std::vector<double> refined = given;
  for (const Group& group : groups) {
    if (group.holds) continue;
    for (std::size_t i : group.members) {
      if (squares && given[i] == 0.0) continue;
      const std::optional<double> root = la_newton_refined_root(c, given[i]);
      if (root) refined[i] = squares ? std::fabs(*root) : *root;
    }
  }
  const bool refined_holds = in_order(refined, descending) && la_claims_hold(p, refined, kClaimBand, squares);
  return refined_holds ? refined : given;
}

PyResultOf<std::vector<ScaledDouble>> la_refined_sigma(const Value& A, std::vector<ScaledDouble> sigma) {
  std::vector<double> values;
  for (const auto& s : sigma) values.push_back(la_sigma_value(s));
  QV_TRY(p, la_gram_spectrum_polynomial(A));
  const std::vector<double> refined = la_refined_claims(p, values, true, true);
  for (std::size_t k = 0; k < sigma.size(); ++k)
    if (refined[k] != values[k])
      sigma[k] = refined[k] == 0.0 ? ScaledDouble{} : la_fraction_and_exponent(refined[k]);
  return sigma;
}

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

}  // namespace

py::PyResult la_refined_eigenvalues(const Value& A, const Value& eigenvalues) {
  QV_TRY(values, floats_of(eigenvalues));
  QV_TRY(p, la_symmetric_spectrum_polynomial(A));
  const std::vector<double> refined = la_refined_claims(p, values, false, false);
  QV_TRY(items, py::py_iter_collect(eigenvalues));
  for (std::size_t k = 0; k < items.size(); ++k)
    if (refined[k] != values[k]) items[k] = Value::float64(refined[k]);
  return py::make_list(std::move(items));
}

py::PyResult la_check_symmetric_eigenvalue_claims(const Value& A, const Value& claimed) {
  QV_TRY(values, floats_of(claimed));
  QV_TRY(p, la_symmetric_spectrum_polynomial(A));
  if (!la_claims_hold(p, values, kClaimBand, false)) return la_get_fail_residual();
  return Value::float64(0.0);
}

}  // namespace qv::la
