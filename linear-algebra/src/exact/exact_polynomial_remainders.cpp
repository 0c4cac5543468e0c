// Remainder sequences in integers: Euclid's gcd and the Sturm sequence on primitive integer
// polynomials, with no fraction reduced at any step. Each member is a positive multiple of the
// member the rational division gives (its content divided out), so the monic gcd is the same
// polynomial and every Sturm member has the same sign everywhere: no count or root changes. On a
// matrix graded from 1 to 1e-270 rational remainders would reduce fractions of thousands of digits
// at every coefficient, nearly all of a general eigenvalue answer's cost.
#include <gmp.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "exact/exact_polynomial.hpp"
#include "exact/exact_polynomial_integer.hpp"
#include "exact/prime_screen.hpp"

namespace qv::la {
namespace {

void trim(IntegerPolynomial& a) {
  while (!a.empty() && a.back().sign() == 0) a.pop_back();
}

// p as a primitive integer polynomial with p's signs: D p (D > 0 its common denominator) over its
// content.
IntegerPolynomial primitive_of(const ExactPolynomial& p) {
  IntegerPolynomial a = la_poly_integer_form(p);
  trim(a);
  return la_poly_primitive_part(std::move(a));
}

// The remainder of a by b (b not zero) times a positive number, made primitive: the pseudo-
// remainder lc(b)^k a mod b after k elimination steps, negated when lc(b)^k is negative.
IntegerPolynomial positive_remainder(IntegerPolynomial a, const IntegerPolynomial& b) {
  const py::Mpz& lead = b.back();
  bool negated = false;
  while (!a.empty() && a.size() >= b.size()) {
    const std::size_t shift = a.size() - b.size();
    const py::Mpz t = a.back();
    // a = lead a - t x^shift b, which cancels the leading coefficient exactly.
    for (py::Mpz& c : a) mpz_mul(c.get(), c.get(), lead.get());
    for (std::size_t j = 0; j < b.size(); ++j) mpz_submul(a[shift + j].get(), t.get(), b[j].get());
    a.pop_back();
    trim(a);
    if (lead.sign() < 0) negated = !negated;
  }
  if (negated)
    for (py::Mpz& c : a) mpz_neg(c.get(), c.get());
  return la_poly_primitive_part(std::move(a));
}

ExactPolynomial rational_of(const IntegerPolynomial& a) {
  ExactPolynomial p;
  p.reserve(a.size());
  for (const py::Mpz& c : a) p.push_back(py::Rational::from_mpz(c.get()));
  return p;
}

}  // namespace

ExactPolynomial la_poly_gcd(ExactPolynomial a, ExactPolynomial b) {
  // The remainder sequence of two coprime polynomials ends in a constant, whose monic form is 1.
  {
    ExactPolynomial ta = a, tb = b;
    la_poly_trim(ta);
    la_poly_trim(tb);
    if (la_poly_coprime_screened(ta, tb)) return ExactPolynomial{py::Rational(1)};
  }
  IntegerPolynomial x = primitive_of(a), y = primitive_of(b);
  while (!y.empty()) {
    IntegerPolynomial r = positive_remainder(std::move(x), y);
    x = std::move(y);
    y = std::move(r);
  }
  return la_poly_monic(rational_of(x));
}

std::vector<ExactPolynomial> la_poly_sturm_sequence(const ExactPolynomial& q) {
  std::vector<IntegerPolynomial> sequence{primitive_of(q), primitive_of(la_poly_derivative(q))};
  while (sequence.back().size() > 1) {
    IntegerPolynomial r = positive_remainder(sequence[sequence.size() - 2], sequence.back());
    if (r.empty()) break;
    for (py::Mpz& c : r) mpz_neg(c.get(), c.get());
    sequence.push_back(std::move(r));
  }
  std::vector<ExactPolynomial> out;
  out.reserve(sequence.size());
  for (const IntegerPolynomial& member : sequence) out.push_back(rational_of(member));
  return out;
}

}  // namespace qv::la
