// Newton's refinement on a polynomial's integer form against the same iteration in fractions: the
// same float from every start, bit for bit, on multiple roots, clusters far closer than the floats,
// zero roots, subnormal and huge starts and coefficients far apart in size.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "exact_polynomial_test_support.hpp"
#include "exact/exact_polynomial.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace exact_polynomial_roots_test {
namespace {

using py::Rational;
using test::PolynomialCase;
using test::polynomial_cases;

// The reference refinement: the same Newton steps in fractions, each step reduced.
std::optional<double> newton_in_fractions(const ExactPolynomial& p, double x) {
  double current = x;
  double previous = x;
  for (int step = 0; step < 64; ++step) {
    auto exact = py::float_as_ratio(current);
    if (!exact) return std::nullopt;
    const RealValueAndSlope at = la_poly_horner_with_derivative(p, *exact);
    if (at.value.is_zero()) return current;
    if (at.slope.is_zero()) return std::nullopt;
    const double next = (*exact - at.value / at.slope).to_double();
    if (!std::isfinite(next)) return std::nullopt;
    if (next == current || next == previous) return next;
    previous = current;
    current = next;
  }
  return std::nullopt;
}

TEST(ExactPolynomialNewton, AgreesWithTheIterationInFractions) {
  const double starts[] = {0.0,    5e-324, -1e-310, 1e-300, 2.5e-271, 1e-200, 0.3,   1.0,
                           1.0001, -2.1,   3.7,     1e10,   1e300,    -1e300, 1.7e308};
  for (const PolynomialCase& c : polynomial_cases())
    for (const double x : starts) {
      const std::optional<double> fast = la_newton_refined_root(c.p, x);
      const std::optional<double> reference = newton_in_fractions(c.p, x);
      ASSERT_EQ(fast.has_value(), reference.has_value()) << c.name << " from " << x;
      if (!fast) continue;
      // Bit for bit, the sign of a zero included.
      EXPECT_EQ(std::signbit(*fast), std::signbit(*reference)) << c.name << " from " << x;
      EXPECT_EQ(*fast, *reference) << c.name << " from " << x;
    }
}

}  // namespace
}  // namespace exact_polynomial_roots_test
}  // namespace qv::la
