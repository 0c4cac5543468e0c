// The exact eigenpair of a simple real eigenvalue: the eigenvalue and every entry of the unit
// eigenvector are the doubles nearest the exact values (an entry far below the others, an entry
// that is exactly 0, an eigenvalue that is rational so that A - lambda I is singular), from an
// approximate start or from one with no part along the eigenvector; nothing where lambda is near
// no root.
#include "exact/exact_eigenvector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "exact/exact_polynomial.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace exact_eigenvector_test {
namespace {

ExactRows rows_of(const std::vector<std::vector<double>>& A) {
  ExactRows rows;
  for (const auto& row : A) {
    rows.emplace_back();
    for (const double a : row) rows.back().push_back(py::rational_of_shortest_decimal(a));
  }
  return rows;
}

TEST(ExactEigenvector, EveryEntryIsTheNearestDoubleOfTheExactOne) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> A;
    double lambda;               // the approximation the iteration found
    std::vector<double> start;   // its eigenvector
    double eigenvalue;           // the exact eigenvalue's nearest double
    std::vector<double> vector;  // the exact unit eigenvector's, up to its sign
  };
  const std::vector<Case> cases{
      {"an irrational eigenvector", {{2, 1}, {1, 2}}, 3.0000000000000004, {0.7, 0.7}, 3.0,
       {0.7071067811865476, 0.7071067811865476}},
      {"a rational eigenvalue", {{4, 1}, {2, 3}}, 2.0000000000000004, {-0.447213595499958, 0.894427190999916}, 2.0,
       {-0.4472135954999579, 0.8944271909999159}},
      {"an entry exactly 0", {{2, 1, 0}, {1, 2, 0}, {0, 0, 1}}, 3.0, {0.7, 0.7, 1e-17}, 3.0,
       {0.7071067811865476, 0.7071067811865476, 0.0}},
      {"an entry far below the others",
       {{1, 1e300, 1e300}, {1e300, 1e150, -1e300}, {1e300, -1, 1e300}},
       9.999999999999998e+299,
       {6.149891037462568e-17, 0.7071067811865475, -0.7071067811865475},
       1e300,
       {-7.071067811865475e-151, 0.7071067811865476, -0.7071067811865476}},
      {"a matrix at 1e-300", {{4e-300, 1e-300}, {2e-300, 3e-300}}, 5e-300, {0.7, 0.7}, 5e-300,
       {0.7071067811865476, 0.7071067811865476}},
      {"a start with no part along it", {{2, 1}, {1, 2}}, 3.0, {0.7071067811865476, -0.7071067811865476}, 3.0,
       {0.7071067811865476, 0.7071067811865476}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExactRows A = rows_of(c.A);
    const auto pair = la_rounded_eigenpair(A, la_characteristic_polynomial_of(A), *py::float_as_ratio(c.lambda),
                                           c.start);
    ASSERT_TRUE(pair.has_value());
    ASSERT_TRUE(pair->has_value());
    const RoundedEigenpair& p = **pair;
    EXPECT_EQ(p.eigenvalue, c.eigenvalue);
    ASSERT_EQ(p.eigenvector.size(), c.vector.size());
    const double sign = (p.eigenvector[1] > 0) == (c.vector[1] > 0) ? 1.0 : -1.0;
    for (std::size_t i = 0; i < c.vector.size(); ++i) EXPECT_EQ(sign * p.eigenvector[i], c.vector[i]) << i;
  }
}

TEST(ExactEigenvector, AnEigenvalueBelowTheFloatsKeepsItsExactRoot) {
  // The smallest eigenvalue of [[0, -1e-300], [1e-300, 1e-150]] is about 1e-450, found on a scale
  // where it is a float; its nearest double is 0, and the root says how small it is.
  const ExactRows A = rows_of({{0, -1e-300}, {1e-300, 1e-150}});
  const py::Rational near = *py::float_as_ratio(1e-300) * *py::float_as_ratio(1e-150);
  const auto pair = la_rounded_eigenpair(A, la_characteristic_polynomial_of(A), near, {1.0, -1e-150});
  ASSERT_TRUE(pair.has_value());
  ASSERT_TRUE(pair->has_value());
  EXPECT_EQ((*pair)->eigenvalue, 0.0);
  const double root_times_1e450 = ((*pair)->root * py::rational_of_shortest_decimal(1e150) *
                                   py::rational_of_shortest_decimal(1e300))
                                      .to_double();
  EXPECT_NEAR(root_times_1e450, 1.0, 1e-12);
  std::vector<double> v = (*pair)->eigenvector;
  if (v[0] < 0)
    for (double& x : v) x = -x;
  EXPECT_EQ(v, (std::vector<double>{1.0, -1e-150}));
}

TEST(ExactEigenvector, NothingWhereNoRootIsNear) {
  const ExactRows A = rows_of({{2, 1}, {1, 2}});
  const ExactPolynomial c = la_characteristic_polynomial_of(A);
  for (const double lambda : {2.5, 3.0001, -3.0}) {
    SCOPED_TRACE(lambda);
    const auto pair = la_rounded_eigenpair(A, c, *py::float_as_ratio(lambda), {0.7, 0.7});
    ASSERT_TRUE(pair.has_value());
    EXPECT_FALSE(pair->has_value());
  }
}

}  // namespace
}  // namespace exact_eigenvector_test
}  // namespace qv::la
