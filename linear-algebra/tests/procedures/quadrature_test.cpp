// The quadrature and derivative checks fed answers directly: the right answer passes, and each way
// an answer can be wrong (a value, a length, the order of the nodes, a missing output) is withheld.
// The recomputing checks are pinned by independent numbers: the exact values of the rules worked by
// hand. The node routine's invariants hold for every n it accepts. The computes' own answers and
// refusals are tested end to end in tests/lib.
#include "procedures/numerical/quadrature.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "check_case_support.hpp"
#include "procedures/common/check.hpp"
#include "py/convert.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"

namespace qv::la::test {
namespace quadrature_test {
namespace {

using py::InputVector;
using py::Value;

TEST(QuadratureChecks, PassTheRightAnswerAndWithholdWrongOnes) {
  const pack::InputMap table{{"x", InputVector{0, 1, 2, 4}}, {"y", InputVector{1, 3, 2, 0}}};
  const pack::InputMap even{{"x", InputVector{0, 1, 2}}, {"y", InputVector{1, 2, 5}}};
  const pack::InputMap square{
      {"coefficients", InputVector{1, 0, 0}}, {"a", std::int64_t{0}}, {"b", std::int64_t{2}}, {"n", std::int64_t{4}}};
  const pack::InputMap samples{{"y", InputVector{0, 1, 4, 9, 16}}, {"h", 1.0}};
  const pack::InputMap two_points{{"n", std::int64_t{2}}};
  const pack::InputMap cubic{
      {"coefficients", InputVector{1, 1, 0, 0}}, {"a", std::int64_t{0}}, {"b", std::int64_t{2}}, {"n", std::int64_t{2}}};
  const auto integral = [](double v) { return dict({{"integral", Value::float64(v)}}); };
  const double node = 0.5773502691896257;
  const auto rule = [](Value nodes, Value weights) { return dict({{"nodes", nodes}, {"weights", weights}}); };
  const CheckCase cases[] = {
      {"trapezoid: 13/2", la_trapezoid_rule_check, table, integral(6.5), 0, 0},
      {"trapezoid: 6.6", la_trapezoid_rule_check, table, integral(6.6), 0.01, kUnbounded},
      {"trapezoid: no integral", la_trapezoid_rule_check, table, dict({{"area", Value::float64(6.5)}}), 1, 1},
      {"simpson: 14/3", la_simpson_rule_check, even, integral(14.0 / 3.0), 0, 0},
      {"simpson: the trapezoid's 5 instead", la_simpson_rule_check, even, integral(5.0), 0.06, kUnbounded},
      {"midpoint: 21/8", la_midpoint_rule_check, square, integral(2.625), 0, 0},
      {"midpoint: the exact integral 8/3 instead", la_midpoint_rule_check, square, integral(8.0 / 3.0), 0.01, kUnbounded},
      {"midpoint: not a number", la_midpoint_rule_check, square, dict({{"integral", py::make_str("2.625")}}), 1, 1},
      {"derivative: right", la_numerical_derivative_check, samples,
       dict({{"derivative", floats({1, 2, 4, 6, 7})}}), 0, 0},
      {"derivative: central differences at the ends too", la_numerical_derivative_check, samples,
       dict({{"derivative", floats({0, 2, 4, 6, 8})}}), 1, kUnbounded},
      {"derivative: the inner estimates only", la_numerical_derivative_check, samples,
       dict({{"derivative", floats({2, 4, 6})}}), 1, 1},
      {"rule: right", la_gauss_legendre_rule_check, two_points,
       rule(floats({-node, node}), floats({1.0000000000000002, 1.0000000000000002})), 0, 1e-15},
      {"rule: nodes descending", la_gauss_legendre_rule_check, two_points,
       rule(floats({node, -node}), floats({1, 1})), 1, 1},
      {"rule: one node short", la_gauss_legendre_rule_check, two_points, rule(floats({0}), floats({2})), 1, 1},
      {"rule: a weight short", la_gauss_legendre_rule_check, two_points, rule(floats({-node, node}), floats({2})), 1, 1},
      {"rule: the nodes of the 2-point Lobatto rule", la_gauss_legendre_rule_check, two_points,
       rule(floats({-1, 1}), floats({1, 1})), 1, kUnbounded},
      {"rule: weights off by 0.01", la_gauss_legendre_rule_check, two_points,
       rule(floats({-node, node}), floats({1.01, 1.01})), 0.01 - 1e-12, kUnbounded},
      {"integral: right", la_gauss_legendre_integral_check, cubic, integral(6.666666666666669), 0, 1e-15},
      // Relative to the bound (b - a) max|c| max(1, |b|)^3 = 16 on the polynomial's size.
      {"integral: 20/3 + 0.01", la_gauss_legendre_integral_check, cubic, integral(20.0 / 3.0 + 0.01), 0.01 / 16 - 1e-12,
       kUnbounded},
      {"integral: no integral", la_gauss_legendre_integral_check, cubic, dict({}), 1, 1},
  };
  run_check_cases(cases);
}

// The rule for n = 1 .. 40 as the compute returns it: ascending inside (-1, 1), mirrored nodes
// exact negatives, mirrored weights equal, the middle node of an odd n +0.0, the weights summing to
// 2, and every monomial up to degree 2n - 1 integrated to within rounding.
TEST(GaussLegendreNodes, AreAscendingSymmetricAndExactOnMonomials) {
  for (std::int64_t n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    const Value inputs[] = {Value::int64(n)};
    auto result = la_gauss_legendre_rule_compute(inputs);
    ASSERT_TRUE(result.has_value());
    auto nodes = py::py_getitem(*result, py::make_str("nodes"));
    auto weights = py::py_getitem(*result, py::make_str("weights"));
    ASSERT_TRUE(nodes && weights);
    const auto& x = py::seq_record(*nodes).items;
    const auto& w = py::seq_record(*weights).items;
    ASSERT_EQ(x.size(), static_cast<std::size_t>(n));
    ASSERT_EQ(w.size(), static_cast<std::size_t>(n));
    double total = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double xi = x[i].float_value();
      EXPECT_GT(xi, -1.0);
      EXPECT_LT(xi, 1.0);
      if (i > 0) {
        EXPECT_LT(x[i - 1].float_value(), xi);
      }
      const std::size_t j = x.size() - 1 - i;
      if (i != j) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(xi), std::bit_cast<std::uint64_t>(-x[j].float_value())) << i;
      }
      EXPECT_EQ(std::bit_cast<std::uint64_t>(w[i].float_value()), std::bit_cast<std::uint64_t>(w[j].float_value()));
      total += w[i].float_value();
    }
    if (n % 2 == 1) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(x[x.size() / 2].float_value()), 0u);
    }
    EXPECT_NEAR(total, 2.0, 1e-13);
    const Value typed = py::make_dict({{py::make_str("n"), Value::int64(n)}});
    auto residual = la_gauss_legendre_rule_residual(typed, *result);
    ASSERT_TRUE(residual.has_value());
    EXPECT_LT(residual->float_value(), 1e-13);
  }
}

TEST(GaussLegendreNodes, TheWorkedRulesWithinAUnitInTheLastPlace) {
  const Value three[] = {Value::int64(3)};
  auto result = la_gauss_legendre_rule_compute(three);
  ASSERT_TRUE(result.has_value());
  const auto& x = py::seq_record(*py::py_getitem(*result, py::make_str("nodes"))).items;
  const auto& w = py::seq_record(*py::py_getitem(*result, py::make_str("weights"))).items;
  const double root = std::sqrt(0.6);
  EXPECT_LE(std::fabs(x[2].float_value() - root), std::nextafter(root, 1.0) - root);
  EXPECT_NEAR(w[0].float_value(), 5.0 / 9.0, 1e-15);
  EXPECT_NEAR(w[1].float_value(), 8.0 / 9.0, 1e-15);
}

}  // namespace
}  // namespace quadrature_test
}  // namespace qv::la::test
