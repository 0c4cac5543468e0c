// Exact counts of a polynomial's roots: real roots and roots in an interval by Sturm sequences, roots
// inside a circle by the Schur-Cohn test. Every step is exact (rationals, or integers over one
// denominator), so no count depends on rounding.
#include <gmp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "exact/exact_polynomial.hpp"
#include "exact/exact_polynomial_integer.hpp"
#include "exact/request_memo.hpp"
#include "py/error.hpp"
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

// The charge before the i-th coefficient of T f: a step of the work counter for each 64-bit word
// multiplied.
std::uint64_t transform_charge(const IntegerPolynomial& f, std::size_t i) {
  const std::size_t n = f.size() - 1;
  return 1 + mpz_size(f.front().get()) + mpz_size(f[i].get()) + mpz_size(f.back().get()) + mpz_size(f[n - i].get());
}

// The Schur-Cohn count itself; `stopped` where the work limit ended it.
std::optional<int> count_roots_within(IntegerPolynomial f, bool& stopped) {
  int inside = 0;
  int sign = 1;
  // |f(0)| of the polynomial before f; 0 before the first transform.
  py::Mpz earlier;
  // T f = f(0) f - (leading) f*, f* the reversed coefficients: its leading term cancels, and the
  // degree drops by one each time. Each T f is divided by the gcd of its coefficients, a positive
  // factor that changes no sign of a later f(0) (T (s f) = s^2 T f) and keeps the integers from
  // doubling in length at every step.
  while (f.size() > 1) {
    const std::size_t n = f.size() - 1;
    IntegerPolynomial g(n);
    for (std::size_t i = 0; i < n; ++i) {
      // Past the limit the count stands refused, and the caller's next counted step fails.
      if (!py::work_step_many(transform_charge(f, i))) {
        stopped = true;
        return std::nullopt;
      }
      mpz_mul(g[i].get(), f.front().get(), f[i].get());
      mpz_submul(g[i].get(), f.back().get(), f[n - i].get());
    }
    if (g.front().sign() == 0) return std::nullopt;
    sign *= g.front().sign();
    if (sign < 0) ++inside;
    // Its content is most often |f(0)| of the polynomial two transforms back times a small factor
    // (the transforms' integers share it as the minors of an elimination share its earlier pivots).
    IntegerPolynomial next = la_poly_primitive_part_trying(std::move(g), earlier);
    mpz_abs(earlier.get(), f.front().get());
    f = std::move(next);
  }
  return inside;
}

}  // namespace

std::int64_t la_poly_sturm_sign_changes(const std::vector<ExactPolynomial>& sequence, const Rational& x) {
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

std::int64_t la_poly_sturm_count(const std::vector<ExactPolynomial>& sequence, const Rational& a, const Rational& b) {
  return la_poly_sturm_sign_changes(sequence, a) - la_poly_sturm_sign_changes(sequence, b);
}

std::int64_t la_poly_real_root_count(const ExactPolynomial& q) {
  if (q.size() < 2) return 0;
  const std::vector<ExactPolynomial> sequence = la_poly_sturm_sequence(q);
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

std::optional<int> la_poly_count_roots_within(const ExactPolynomial& p, const Rational& r) {
  // f(w) = p(r w), whose roots inside the unit circle are p's inside |z| < r, in its integer form:
  // a positive factor, which scales every transform below by a positive number.
  ExactPolynomial scaled;
  scaled.reserve(p.size());
  Rational power(1);
  for (const Rational& ck : p) {
    scaled.push_back(ck * power);
    power = power * r;
  }
  IntegerPolynomial f = la_poly_integer_form(scaled);
  bool stopped = false;
  if (RequestMemo::in_use() == nullptr || f.size() < 2) return count_roots_within(std::move(f), stopped);
  const py::Mpz content = la_poly_content(f);
  if (content.sign() == 0) return count_roots_within(std::move(f), stopped);
  // The first transform's charges depend on this f itself; from there a count of the same primitive
  // part makes the same integers and charges the same work.
  std::uint64_t first_transform = 0;
  for (std::size_t i = 0; i + 1 < f.size(); ++i) first_transform += transform_charge(f, i);
  const IntegerPolynomial primitive = la_poly_divided_by_content(f, content);
  const py::PyResultOf<std::optional<int>> inside = la_remembered(
      &RequestMemo::root_counts, primitive,
      [&]() -> py::PyResultOf<std::optional<int>> {
        std::optional<int> count = count_roots_within(std::move(f), stopped);
        // A count the limit stopped is no answer to keep.
        if (stopped) return std::unexpected(py::work_limit_error());
        return count;
      },
      first_transform);
  return inside ? *inside : std::nullopt;
}

}  // namespace qv::la
