// Exact counts of a polynomial's roots: real roots and roots in an interval by Sturm sequences, roots
// inside a circle by the Schur-Cohn test. Every step is in rationals, so no count depends on rounding.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "procedures/exact_polynomial.hpp"

namespace qv::la {
namespace {

using py::Rational;

// The sign of the polynomial at x.
int sign_at(const ExactPolynomial& p, const Rational& x) {
  Rational value(0);
  for (std::size_t k = p.size(); k-- > 0;) value = value * x + p[k];
  return value.sign();
}

}  // namespace

std::vector<ExactPolynomial> la_sturm_sequence(const ExactPolynomial& q) {
  std::vector<ExactPolynomial> sequence{q, la_poly_derivative(q)};
  while (sequence.back().size() > 1) {
    ExactPolynomial r = la_poly_divide(sequence[sequence.size() - 2], sequence.back()).second;
    if (r.empty()) break;
    for (Rational& c : r) c = -c;
    sequence.push_back(std::move(r));
  }
  return sequence;
}

std::int64_t la_sturm_sign_changes(const std::vector<ExactPolynomial>& sequence, const Rational& x) {
  std::int64_t count = 0;
  int previous = 0;
  for (const ExactPolynomial& member : sequence) {
    const int sign = sign_at(member, x);
    if (sign == 0) continue;
    if (previous != 0 && sign != previous) ++count;
    previous = sign;
  }
  return count;
}

std::int64_t la_sturm_count(const std::vector<ExactPolynomial>& sequence, const Rational& a, const Rational& b) {
  return la_sturm_sign_changes(sequence, a) - la_sturm_sign_changes(sequence, b);
}

std::int64_t la_real_root_count(const ExactPolynomial& q) {
  if (q.size() < 2) return 0;
  const std::vector<ExactPolynomial> sequence = la_sturm_sequence(q);
  const auto changes = [&](bool at_minus_infinity) {
    std::int64_t count = 0;
    int previous = 0;
    for (const ExactPolynomial& member : sequence) {
      int sign = member.back().sign();
      if (at_minus_infinity && member.size() % 2 == 0) sign = -sign;
      if (previous != 0 && sign != previous) ++count;
      previous = sign;
    }
    return count;
  };
  return changes(true) - changes(false);
}

std::optional<int> la_count_roots_within(const ExactPolynomial& p, const Rational& r) {
  // f(w) = p(r w), whose roots inside the unit circle are p's inside |z| < r.
  std::vector<Rational> f;
  Rational power(1);
  for (const Rational& ck : p) {
    f.push_back(ck * power);
    power = power * r;
  }
  int inside = 0;
  int sign = 1;
  // T f = f(0) f - (leading) f*, f* the reversed coefficients: its leading term cancels, and the
  // degree drops by one each time.
  while (f.size() > 1) {
    const Rational a0 = f.front();
    const Rational an = f.back();
    std::vector<Rational> g(f.size() - 1);
    for (std::size_t i = 0; i + 1 < f.size(); ++i) g[i] = a0 * f[i] - an * f[f.size() - 1 - i];
    if (g.front().is_zero()) return std::nullopt;
    sign *= g.front().sign();
    if (sign < 0) ++inside;
    f = std::move(g);
  }
  return inside;
}

}  // namespace qv::la
