// The integer remainder sequences against the sequences divided in rationals: the same monic gcd,
// and Sturm members that are positive multiples of the rational members (the same degree, the same
// monic polynomial and the same sign of the leading coefficient), on the shared polynomials and a
// double complex pair.
#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "exact_polynomial_test_support.hpp"
#include "exact/exact_polynomial.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace exact_polynomial_remainders_test {
namespace {

using py::Rational;

using test::PolynomialCase;
using test::polynomial_cases;

// The references: Euclid's gcd and the Sturm sequence with every division in rationals.
ExactPolynomial gcd_in_rationals(ExactPolynomial a, ExactPolynomial b) {
  while (!b.empty()) {
    ExactPolynomial r = la_poly_divide(a, b).second;
    a = std::move(b);
    b = std::move(r);
  }
  return la_poly_monic(std::move(a));
}

std::vector<ExactPolynomial> sturm_sequence_in_rationals(const ExactPolynomial& q) {
  std::vector<ExactPolynomial> sequence{q, la_poly_derivative(q)};
  while (sequence.back().size() > 1) {
    ExactPolynomial r = la_poly_divide(sequence[sequence.size() - 2], sequence.back()).second;
    if (r.empty()) break;
    for (Rational& c : r) c = -c;
    sequence.push_back(std::move(r));
  }
  return sequence;
}

TEST(ExactPolynomialRemainders, AgreeWithTheRationalSequences) {
  std::vector<PolynomialCase> cases = polynomial_cases();
  const Rational one(1), two(2);
  cases.push_back({"a double complex pair", {one, Rational(0), two, Rational(0), one}});
  for (const PolynomialCase& c : cases) {
    const ExactPolynomial dp = la_poly_derivative(c.p);
    EXPECT_TRUE(la_poly_gcd(c.p, dp) == gcd_in_rationals(c.p, dp)) << c.name;
    const std::vector<ExactPolynomial> fast = la_poly_sturm_sequence(c.p);
    const std::vector<ExactPolynomial> reference = sturm_sequence_in_rationals(c.p);
    ASSERT_EQ(fast.size(), reference.size()) << c.name;
    for (std::size_t k = 0; k < fast.size(); ++k) {
      ASSERT_EQ(fast[k].size(), reference[k].size()) << c.name << ", member " << k;
      if (fast[k].empty()) continue;
      EXPECT_EQ(fast[k].back().sign(), reference[k].back().sign()) << c.name << ", member " << k;
      EXPECT_TRUE(la_poly_monic(fast[k]) == la_poly_monic(reference[k])) << c.name << ", member " << k;
    }
  }
}

}  // namespace
}  // namespace exact_polynomial_remainders_test
}  // namespace qv::la
