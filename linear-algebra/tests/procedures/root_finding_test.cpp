// The shared root services (the exact Sturm count, the conditioning test, the root test) on cases
// whose answers are known independently, and the polynomial checks fed answers directly: a right
// answer passes, a wrong or malformed one is withheld. The computes' own answers are tested end to
// end in tests/lib.
#include "procedures/numerical/root_finding.hpp"

#include <gtest/gtest.h>

#include "check_case_support.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"

namespace qv::la::test {
namespace root_finding_test {
namespace {

using py::InputVector;
using py::Value;

std::string text_of(const py::PyResult& r) { return r ? py::py_repr(*r) : "error: " + r.error().message; }

TEST(SturmCount, CountsDistinctRootsExactly) {
  const struct {
    const char* name;
    Value coefficients;
    Value a;
    Value b;
    const char* count;
  } cases[] = {
      {"x^3 - x over (-2, 2]: three roots", floats({1, 0, -1, 0}), Value::int64(-2), Value::int64(2), "3"},
      {"x^3 - x over (0.5, 2]: one root", floats({1, 0, -1, 0}), Value::float64(0.5), Value::int64(2), "1"},
      {"(x - 1)^3 over (0, 2]: one distinct root", floats({1, -3, 3, -1}), Value::int64(0), Value::int64(2), "1"},
      {"a constant: none", floats({5}), Value::int64(-10), Value::int64(10), "0"},
      {"x^2 + 1: none", floats({1, 0, 1}), Value::int64(-10), Value::int64(10), "0"},
      // The float 0.3 lies below 3/10; read exactly, the end is the root itself and is counted.
      {"x - 0.3 over (0, 0.3]: the end is read as 3/10", floats({1, -0.3}), Value::int64(0), Value::float64(0.3), "1"},
      {"(x - 1)^2 (x + 2) over (-3, 3]: two distinct roots", floats({1, 0, -3, 2}), Value::int64(-3), Value::int64(3),
       "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(la_count_roots_sturm(c.coefficients, c.a, c.b)), c.count) << c.name;
  EXPECT_EQ(text_of(la_count_roots_sturm(floats({1, -1}), Value::boolean(true), Value::int64(2))),
            "error: input must contain finite real numbers");
}

TEST(SturmCount, ProvesOneSimpleRoot) {
  const struct {
    const char* name;
    Value coefficients;
    double a;
    double b;
    const char* proved;
  } cases[] = {
      {"(x - 1)(x - 2)(x - 3) over (1.9, 2.1]", floats({1, -6, 11, -6}), 1.9, 2.1, "True"},
      {"over (1.9, 3.1]: two roots", floats({1, -6, 11, -6}), 1.9, 3.1, "False"},
      {"x^3 - 6x^2 + 11x - 6.1 within 1e-15 of its root", floats({1, -6, 11, -6.1}), 1.8989687421189880,
       1.8989687421189900, "True"},
      {"beside it", floats({1, -6, 11, -6.1}), 1.8989687421189900, 1.8989687421189920, "False"},
      {"(x - 1)^3 over (0.9, 1.1]: not simple", floats({1, -3, 3, -1}), 0.9, 1.1, "False"},
      {"(x - 1)^2 (x + 2) over (-3, -1.5]: a simple root, a double one elsewhere", floats({1, 0, -3, 2}), -3, -1.5,
       "True"},
      {"over (0.5, 1.5]: the double root", floats({1, 0, -3, 2}), 0.5, 1.5, "False"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_of(la_brackets_one_simple_root(c.coefficients, Value::float64(c.a), Value::float64(c.b))),
              c.proved)
        << c.name;
}

TEST(WellConditionedRoot, SlopeAgainstTheRoundingOfTheTerms) {
  const struct {
    const char* name;
    Value coefficients;
    double x;
    bool conditioned;
  } cases[] = {
      {"x^2 - 2 at its root", floats({1, 0, -2}), 1.414213562373095, true},
      {"(x - 1)^3 at 1: zero slope", floats({1, -3, 3, -1}), 1.0, false},
      {"(x - 1)^3 beside 1: slope far below the rounding", floats({1, -3, 3, -1}), 1.0000001, false},
      {"x - 1e300 at its root: |x| scales the threshold", floats({1, -1e300}), 1e300, true},
      // The rounding bound is that of Horner's scheme, 6 units for a cubic: a relative condition of
      // 30 moves the root by far less than 1e-12.
      {"(x - 1)(x - 2)(x - 3) at 2", floats({1, -6, 11, -6}), 2.0, true},
      {"x^2 - 2x + 0.9999999999 at its root 1.00001", floats({1, -2, 0.9999999999}), 1.00001, false},
      // Below 1 the bound is held to 1e-12 |x| too: between the two roots of a nearly double pair
      // near 3.3e-300, 1e-12 alone would pass.
      {"between a nearly double pair near 3.3e-300", floats({4.9999999999999995e+299, -3.3, 5.444999999999999e-300}),
       3.299999973440086e-300, false},
      {"a simple root near 1e-300", floats({1e300, -3.3, 0}), 3.3e-300, true},
      {"a NaN point", floats({1, 0, -2}), std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_of(la_is_well_conditioned_root(c.coefficients, Value::float64(c.x))),
              c.conditioned ? "True" : "False")
        << c.name;
  EXPECT_EQ(text_of(la_eval_abs_polynomial(floats({1, -3}), Value::int64(-2))), "5.0");
  EXPECT_EQ(text_of(la_eval_abs_polynomial(floats({2, 0, -1}), Value::float64(-0.5))), "1.5");
  // Where ** or fsum would overflow: the term formed factor by factor, a sum beyond the range inf.
  EXPECT_EQ(text_of(la_eval_abs_polynomial(floats({1e-300, 0, 0}), Value::float64(1e300))), "1e+300");
  EXPECT_EQ(text_of(la_eval_abs_polynomial(floats({1.7e308, 1.7e308}), Value::float64(1))), "inf");
  EXPECT_EQ(text_of(la_eval_abs_polynomial(floats({1, 0, 0}), Value::float64(1e300))), "inf");
  // A power below the normal floats is formed from its coefficient too: (3e-300)^2 alone is 0.
  EXPECT_EQ(text_of(la_eval_abs_polynomial(floats({5e299, 0, 0}), Value::float64(3e-300))), "4.5000000000000014e-300");
  EXPECT_EQ(text_of(la_is_well_conditioned_root(floats({1e-300, 0, -1e300}), Value::float64(1e300))), "True");
}

TEST(PolynomialRootTest, ValueSignChangeAndInterval) {
  const Value x2_minus_2 = dict({{"coefficients", floats({1, 0, -2})}});
  const Value none;
  const struct {
    const char* name;
    Value inputs;
    double root;
    Value interval;
    const char* residual;
  } cases[] = {
      {"the rounded square root of 2", x2_minus_2, 1.4142135623730951, none, "0.0"},
      {"one unit below it", x2_minus_2, 1.414213562373095, none, "0.0"},
      {"1.5 is no root", x2_minus_2, 1.5, none, "1.0"},
      {"outside the interval", x2_minus_2, 1.4142135623730951,
       py::make_tuple({Value::float64(1.0), Value::float64(1.2)}), "1.0"},
      {"on an end of the interval", dict({{"coefficients", floats({1, -1})}}), 1.0,
       py::make_tuple({Value::int64(1), Value::int64(2)}), "0.0"},
      {"leading zeros are dropped", dict({{"coefficients", floats({0, 0, 1, -3})}}), 3.0, none, "0.0"},
      // Its sign change lies within 1e-12 of the root itself, not within 1e-12 of the origin.
      {"a root near 1e-151", dict({{"coefficients", floats({1.392346379889586e+188, 0, -1.03954097656449e-112})}}),
       8.640664874895768e-151, none, "0.0"},
      {"beside a root near 1e-151", dict({{"coefficients", floats({1.392346379889586e+188, 0, -1.03954097656449e-112})}}),
       8.7e-151, none, "1.0"},
      // The roots of x^2 - 1e100 x + 1 are about 1e-100 and 1e100: a window of 1e-12 about the
      // origin would hold both 1e-100 and twice it.
      {"twice the root near 1e-100", dict({{"coefficients", floats({1, -1e100, 1})}}), 2e-100, none, "1.0"},
      {"a millionth beside the root near 1e-100", dict({{"coefficients", floats({1, -1e100, 1})}}), 1.000001e-100,
       none, "1.0"},
      {"the root near 1e-100 a unit off", dict({{"coefficients", floats({1, -1e100, 1})}}), 1.0000000000000002e-100,
       none, "0.0"},
      {"a root of 1e-300 x - 1e-310", dict({{"coefficients", floats({1e-300, -1e-310})}}), 1e-10, none, "0.0"},
      {"0 is no root of x - 1e-300", dict({{"coefficients", floats({1, -1e-300})}}), 0.0, none, "1.0"},
      {"the smallest float beside 0 is a root of x - 1e-323", dict({{"coefficients", floats({1, -1e-323})}}),
       5e-324, none, "0.0"},
      // p and its terms lie below the floats there: 0 in floats, judged exactly.
      {"1e-200 is no root of x^2 - 7.5e-201 x", dict({{"coefficients", floats({1, -7.5e-201, 0})}}), 1e-200, none,
       "1.0"},
      {"nor is 7.6e-201", dict({{"coefficients", floats({1, -7.5e-201, 0})}}), 7.6e-201, none, "1.0"},
      {"7.5e-201 is", dict({{"coefficients", floats({1, -7.5e-201, 0})}}), 7.5e-201, none, "0.0"},
      {"a unit beside it is", dict({{"coefficients", floats({1, -7.5e-201, 0})}}), 7.500000000000001e-201, none, "0.0"},
      // A double root at the decimals as typed: no sign change, and -1.7e-18 in floats.
      {"0.1 is the double root of (x - 0.1)^2", dict({{"coefficients", floats({1, -0.2, 0.01})}}), 0.1, none, "0.0"},
      {"0.1000001 is not", dict({{"coefficients", floats({1, -0.2, 0.01})}}), 0.1000001, none, "1.0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_of(la_check_polynomial_root(c.inputs, dict({{"root", Value::float64(c.root)}}), c.interval)),
              c.residual)
        << c.name;
  EXPECT_FALSE(la_check_polynomial_root(x2_minus_2, dict({}), none).has_value()) << "no root key";
}

TEST(PolynomialChecks, PassTheRightAnswerAndWithholdWrongOnes) {
  const pack::InputMap evaluation{{"coefficients", InputVector{2, -6, 2, -1}}, {"x", 3.0}};
  const pack::InputMap cubic{{"coefficients", InputVector{1, 0, -2, -5}}, {"x0", 2.0}, {"x1", 3.0}};
  const pack::InputMap bracket{{"coefficients", InputVector{1, 0, -2}}, {"a", 1.0}, {"b", 2.0}};
  const Value cubic_root = Value::float64(2.0945514815423265);
  const auto eval = la_polynomial_evaluation_check;
  const auto iteration = la_secant_root_check;
  const auto bisection = la_bisection_root_check;
  const CheckCase cases[] = {
      {"evaluation: right", eval, evaluation, dict({{"value", Value::float64(5)}, {"derivative", Value::float64(20)}}),
       0, 0},
      {"evaluation: the value off by 1", eval, evaluation,
       dict({{"value", Value::float64(6)}, {"derivative", Value::float64(20)}}), 1.0 / 6, 1.0 / 6},
      {"evaluation: the derivative off", eval, evaluation,
       dict({{"value", Value::float64(5)}, {"derivative", Value::float64(21)}}), 1.0 / 21, 1.0 / 21},
      {"evaluation: no derivative", eval, evaluation, dict({{"value", Value::float64(5)}}), 1, 1},
      {"iteration: right", iteration, cubic, dict({{"root", cubic_root}}), 0, 0},
      {"iteration: a point beside the root", iteration, cubic, dict({{"root", Value::float64(2.0945514815)}}), 1, 1},
      {"iteration: no root key", iteration, cubic, dict({{"value", cubic_root}}), 1, 1},
      {"iteration: a text root", iteration, cubic, dict({{"root", py::make_str("2.09")}}), 1, 1},
      {"bisection: right", bisection, bracket, dict({{"root", Value::float64(1.414213562373095)}}), 0, 0},
      {"bisection: the other root, outside [a, b]", bisection, bracket,
       dict({{"root", Value::float64(-1.414213562373095)}}), 1, 1},
      {"bisection: no root", bisection, bracket, dict({{"root", Value::float64(1.5)}}), 1, 1},
  };
  run_check_cases(cases);
}

}  // namespace
}  // namespace root_finding_test
}  // namespace qv::la::test
