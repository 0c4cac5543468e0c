// Exact counts of a polynomial's roots: real roots and roots in an interval by Sturm sequences, roots
// inside a circle by the Schur-Cohn test. Every step is exact (rationals, or integers over one
// denominator), so no count depends on rounding.
#include <gmp.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "procedures/exact_polynomial.hpp"
#include "procedures/exact_reading.hpp"
#include "py/work.hpp"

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

std::vector<ExactPolynomial> la_sturm_sequence_rational(const ExactPolynomial& q) {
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
  // f(w) = p(r w), whose roots inside the unit circle are p's inside |z| < r, as integers over one
  // common denominator: a positive factor, which scales every transform below by a positive number.
  ExactRows scaled(1);
  Rational power(1);
  for (const Rational& ck : p) {
    scaled[0].push_back(ck * power);
    power = power * r;
  }
  std::vector<py::Mpz> f = std::move(la_on_common_denominator(scaled).num[0]);
  int inside = 0;
  int sign = 1;
  py::Mpz content;
  // T f = f(0) f - (leading) f*, f* the reversed coefficients: its leading term cancels, and the
  // degree drops by one each time. Each T f is divided by the gcd of its coefficients, a positive
  // factor that changes no sign of a later f(0) (T (s f) = s^2 T f) and keeps the integers from
  // doubling in length at every step.
  while (f.size() > 1) {
    const std::size_t n = f.size() - 1;
    std::vector<py::Mpz> g(n);
    mpz_set_ui(content.get(), 0);
    for (std::size_t i = 0; i < n; ++i) {
      // A step of the work counter for each 64-bit word multiplied; past the limit the count stands
      // refused, and the caller's next counted step fails.
      if (!py::work_step_many(1 + mpz_size(f.front().get()) + mpz_size(f[i].get()) + mpz_size(f.back().get()) +
                              mpz_size(f[n - i].get())))
        return std::nullopt;
      mpz_mul(g[i].get(), f.front().get(), f[i].get());
      mpz_submul(g[i].get(), f.back().get(), f[n - i].get());
      mpz_gcd(content.get(), content.get(), g[i].get());
    }
    if (g.front().sign() == 0) return std::nullopt;
    sign *= g.front().sign();
    if (sign < 0) ++inside;
    for (py::Mpz& x : g) mpz_divexact(x.get(), x.get(), content.get());
    f = std::move(g);
  }
  return inside;
}

}  // namespace qv::la
