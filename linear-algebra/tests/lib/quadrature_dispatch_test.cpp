// The quadrature and differentiation capabilities end to end: each worked example, the edge cases
// that decide their answers, every refusal text, and the residual of the answer, through la_dispatch
// and through the engine's JSON entry. Inputs the engine's own limits refuse first (n outside its
// declared range, a Bool, a non-finite number) are run through the dispatcher only.
#include <gtest/gtest.h>

#include <string>

#include "capability_case_support.hpp"

namespace qv::la::test {
namespace quadrature_dispatch_test {
namespace {

// "[v, v, ..., v]" with n entries.
std::string repeated(int n, std::string_view v) {
  // For example, repeated(3, "1") gives "[1,1,1]", and n = 0 gives "[]".
  std::string text = "[";
  // The comma goes before each entry but the first, so none trails, which JSON would reject. The
  // string_view is turned into a std::string so that + can join the two.
  for (int i = 0; i < n; ++i) text += std::string(i ? "," : "") + std::string(v);
  return text + "]";
}

// Each interval adds (x_(i+1) - x_i)(y_i + y_(i+1)) / 2, so spacing may be uneven: the last
// interval of the worked example has width 2 and adds 2(2 + 0) / 2 = 2, for a total of 6.5.
TEST(TrapezoidRule, AnswersAndRefusals) {
  // The decimal case adds 0.1(0.3) / 2 = 0.015 and 0.2(0.5) / 2 = 0.05. Its expected 0.065 relies
  // on decimals being taken as exact fractions, since 0.3 - 0.1 in doubles is not quite 0.2. The x
  // values 0, 1, 1 are neither distinct nor increasing, so the message shows which test runs
  // first. The 60 and 61 point rows sit on either side of the size limit.
  const CapabilityCase cases[] = {
      {"worked example: terms 2, 5/2, 2", "trapezoid_rule", R"({"x": [0, 1, 2, 4], "y": [1, 3, 2, 0]})",
       R"([["integral",6.5]])", 0.0},
      {"terms 3/4 and 3/2", "trapezoid_rule", R"({"x": [0, 0.5, 1], "y": [1, 2, 4]})", R"([["integral",2.25]])", 0.0},
      {"two points: one trapezoid", "trapezoid_rule", R"({"x": [0, 2], "y": [1, 3]})", R"([["integral",4.0]])", 0.0},
      {"uneven decimal spacing summed exactly: 13/200", "trapezoid_rule", R"({"x": [0, 0.1, 0.3], "y": [0.1, 0.2, 0.3]})",
       R"([["integral",0.065]])", 0.0},
      {"60 points accepted: y = x on [0, 59]", "trapezoid_rule", R"({"x": )" + ramp(60) + R"(, "y": )" + ramp(60) + "}",
       R"([["integral",1740.5]])", 0.0},
      {"61 points", "trapezoid_rule", R"({"x": )" + ramp(61) + R"(, "y": )" + ramp(61) + "}",
       "refused: x allows at most 60 entries"},
      {"one point", "trapezoid_rule", R"({"x": [1], "y": [1]})", "refused: x needs at least 2 entries"},
      {"a repeated x: distinctness is tested before order", "trapezoid_rule", R"({"x": [0, 1, 1], "y": [1, 2, 3]})",
       "refused: the x values must be distinct"},
      {"decreasing x", "trapezoid_rule", R"({"x": [2, 1, 0], "y": [1, 2, 3]})",
       "refused: the x values must be strictly increasing"},
      {"lengths differ", "trapezoid_rule", R"({"x": [0, 1, 2], "y": [1, 2]})",
       "refused: x and y must have the same number of values"},
      {"infinite y", "trapezoid_rule", R"({"x": [0, 1], "y": [1, 1e999]})", "refused: y must contain finite real numbers",
       0, false},
  };
  run_capability_cases(cases);
}

// The rule is h/3 times the sum of y weighted 1, 4, 2, 4, ..., 4, 1. The worked example gives (1 +
// 8 + 5) / 3 = 14/3, and five points of x^2 give (0.5 / 3)(0 + 1 + 2 + 9 + 4) = 8/3.
TEST(SimpsonRule, AnswersAndRefusals) {
  // The weights pair up intervals, so the number of intervals must be even: four points leave
  // three intervals and are refused.
  const std::string parity = "refused: Simpson's rule needs an odd number of points (an even number of intervals)";
  const std::string spacing = "refused: Simpson's rule here needs equally spaced x values";
  // The refusals are chosen to fix the order of the tests. Two points break both the minimum and
  // the parity rule and get the minimum; 0, 1, 3, 4 breaks both parity and spacing and gets
  // parity. Three points at 0, 1, 3 pass the parity test and so reach the spacing refusal.
  const CapabilityCase cases[] = {
      {"worked example: 14/3", "simpson_rule", R"({"x": [0, 1, 2], "y": [1, 2, 5]})", R"([["integral",4.666666666666667]])",
       0.0},
      {"exact for x^2: 8/3", "simpson_rule", R"({"x": [0, 0.5, 1, 1.5, 2], "y": [0, 0.25, 1, 2.25, 4]})",
       R"([["integral",2.6666666666666665]])", 0.0},
      {"decimal spacing is equal exactly: 7/15", "simpson_rule", R"({"x": [0, 0.1, 0.2], "y": [1, 2, 5]})",
       R"([["integral",0.4666666666666667]])", 0.0},
      {"59 points accepted: y = x on [0, 58]", "simpson_rule", R"({"x": )" + ramp(59) + R"(, "y": )" + ramp(59) + "}",
       R"([["integral",1682.0]])", 0.0},
      {"four points", "simpson_rule", R"({"x": [0, 1, 2, 3], "y": [1, 2, 5, 1]})", parity},
      {"four unevenly spaced points: the parity is tested first", "simpson_rule", R"({"x": [0, 1, 3, 4], "y": [1, 2, 5, 1]})",
       parity},
      {"uneven spacing", "simpson_rule", R"({"x": [0, 1, 3], "y": [1, 2, 5]})", spacing},
      {"two points: the reader's minimum first", "simpson_rule", R"({"x": [0, 1], "y": [1, 2]})",
       "refused: x needs at least 3 entries"},
      {"a repeated x", "simpson_rule", R"({"x": [0, 1, 1], "y": [1, 2, 3]})", "refused: the x values must be distinct"},
      {"decreasing x", "simpson_rule", R"({"x": [2, 1, 0], "y": [1, 2, 3]})",
       "refused: the x values must be strictly increasing"},
  };
  run_capability_cases(cases);
}

// With h = (b - a) / n, the rule adds h p(x) at the middle of each strip. For x^2 on [0, 2] with n
// = 4 the middles are 0.25, 0.75, 1.25 and 1.75, their squares add up to 5.25, and half of that is
// 2.625. This is the rule's value, not the integral 8/3.
TEST(MidpointRule, AnswersAndRefusals) {
  // Shared by 0, 1001, 2.5 and true: a Bool is not read as 1, while the whole float 4.0 is
  // accepted as 4.
  const std::string bad_n = "refused: n must be a whole number from 1 to 1000";
  // Covers both a = b and a > b, and comes before the test of n, as the row with a = b and n = 0
  // shows.
  const std::string interval = "refused: the interval must have a < b";
  // Coefficients run from the highest power down, so 1, 2, 3 at the midpoint 0 leaves the constant
  // 3, times the width 2, which is 6; this needs 0 to the power 0 to be 1. With limits 0.1 and 0.3
  // and n = 3, h = 0.2 / 3 = 1/15. For x^2 on [0, 1] the rule falls short by h^2 / 12, which is
  // 1/12000000 at n = 1000.
  const CapabilityCase cases[] = {
      {"worked example: x^2 on [0, 2], n = 4 gives 21/8", "midpoint_rule",
       R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 4})", R"([["integral",2.625]])", 0.0},
      {"3x^2 + 1 on [0, 1], n = 2 gives 31/16", "midpoint_rule", R"({"coefficients": [3, 0, 1], "a": 0, "b": 1, "n": 2})",
       R"([["integral",1.9375]])", 0.0},
      {"n = 1: (b - a) p((a + b)/2)", "midpoint_rule", R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 1})",
       R"([["integral",2.0]])", 0.0},
      {"float limits as integer ones", "midpoint_rule", R"({"coefficients": [1, 0, 0], "a": 0.0, "b": 2.0, "n": 4})",
       R"([["integral",2.625]])", 0.0},
      {"a whole float n", "midpoint_rule", R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 4.0})",
       R"([["integral",2.625]])", 0.0, false},
      {"decimal limits are exact: h = 1/15", "midpoint_rule", R"({"coefficients": [1], "a": 0.1, "b": 0.3, "n": 3})",
       R"([["integral",0.2]])", 0.0},
      {"a midpoint at 0: 0 ** 0 is 1", "midpoint_rule", R"({"coefficients": [1, 2, 3], "a": -1, "b": 1, "n": 1})",
       R"([["integral",6.0]])", 0.0},
      {"leading zeros dropped", "midpoint_rule", R"({"coefficients": [0, 0, 1, 0, 0], "a": 0, "b": 2, "n": 4})",
       R"([["integral",2.625]])", 0.0},
      {"the zero polynomial", "midpoint_rule", R"({"coefficients": [0], "a": 0, "b": 2, "n": 4})",
       R"([["integral",0.0]])", 0.0},
      {"a line is integrated exactly by any n", "midpoint_rule", R"({"coefficients": [2, 1], "a": 0, "b": 1, "n": 7})",
       R"([["integral",2.0]])", 0.0},
      {"n = 1000 accepted: 1/3 - 1/12000000", "midpoint_rule", R"({"coefficients": [1, 0, 0], "a": 0, "b": 1, "n": 1000})",
       R"([["integral",0.33333325]])", 0.0},
      {"a = b", "midpoint_rule", R"({"coefficients": [3, 0, 1], "a": 1, "b": 1, "n": 2})", interval},
      {"a > b", "midpoint_rule", R"({"coefficients": [3, 0, 1], "a": 2, "b": 1, "n": 2})", interval},
      {"a = b and n = 0: the interval first", "midpoint_rule", R"({"coefficients": [1], "a": 1, "b": 1, "n": 0})",
       interval, 0, false},
      {"n = 0", "midpoint_rule", R"({"coefficients": [1], "a": 0, "b": 1, "n": 0})", bad_n, 0, false},
      {"n = 1001", "midpoint_rule", R"({"coefficients": [1], "a": 0, "b": 1, "n": 1001})", bad_n, 0, false},
      {"n = 2.5", "midpoint_rule", R"({"coefficients": [1], "a": 0, "b": 1, "n": 2.5})", bad_n, 0, false},
      {"n a Bool", "midpoint_rule", R"({"coefficients": [1], "a": 0, "b": 1, "n": true})", bad_n, 0, false},
      {"14 coefficients", "midpoint_rule", R"({"coefficients": )" + repeated(14, "1") + R"(, "a": 0, "b": 1, "n": 2})",
       "refused: coefficients allows at most 13 entries"},
      {"no coefficients", "midpoint_rule", R"({"coefficients": [], "a": 0, "b": 1, "n": 2})",
       "refused: coefficients needs at least 1 entries", 0, false},
      {"infinite a", "midpoint_rule", R"({"coefficients": [1], "a": -1e999, "b": 1, "n": 2})",
       "refused: a must contain finite real numbers", 0, false},
      {"infinite b", "midpoint_rule", R"({"coefficients": [1], "a": 0, "b": 1e999, "n": 2})",
       "refused: b must contain finite real numbers", 0, false},
  };
  // Rows that end in false hold inputs the engine would stop by its own limits with another
  // answer, so a new row with such an input needs the same flag.
  run_capability_cases(cases);
}

// Inner samples use the central difference (y_(i+1) - y_(i-1)) / (2h), and the two ends use a
// one-sided difference over h. For the squares 0, 1, 4, 9, 16 this gives 1 and 7 at the ends,
// where the true slopes are 0 and 8, and the exact 2, 4, 6 between them.
TEST(NumericalDerivative, AnswersAndRefusals) {
  const std::string positive = "refused: the spacing h must be positive";
  // Two samples have no inner point, so both ends share the one slope (3 - 1) / 2 = 1. The last
  // row has finite inputs, but 1e300 / 1e-10 = 1e310 is beyond a double, so the expected outcome
  // is a refusal that names the size and not an infinite answer.
  const CapabilityCase cases[] = {
      {"worked example", "numerical_derivative", R"({"y": [0, 1, 4, 9, 16], "h": 1})",
       R"([["derivative",[1.0,2.0,4.0,6.0,7.0]]])", 0.0},
      {"h = 0.5", "numerical_derivative", R"({"y": [1, 2, 4, 8], "h": 0.5})", R"([["derivative",[2.0,3.0,6.0,8.0]]])",
       0.0},
      {"two samples: no inner one", "numerical_derivative", R"({"y": [1, 3], "h": 2})", R"([["derivative",[1.0,1.0]]])",
       0.0},
      {"tenths are exact", "numerical_derivative", R"({"y": [0, 0.1, 0.2], "h": 0.1})",
       R"([["derivative",[1.0,1.0,1.0]]])", 0.0},
      {"200 samples accepted", "numerical_derivative", R"({"y": )" + ramp(200) + R"(, "h": 1})",
       R"([["derivative",)" + repeated(200, "1.0") + "]]", 0.0},
      {"201 samples", "numerical_derivative", R"({"y": )" + ramp(201) + R"(, "h": 1})",
       "refused: y allows at most 200 entries"},
      {"one sample", "numerical_derivative", R"({"y": [1], "h": 1})", "refused: y needs at least 2 entries"},
      {"one sample and h = 0: the samples first", "numerical_derivative", R"({"y": [1], "h": 0})",
       "refused: y needs at least 2 entries"},
      {"h = 0", "numerical_derivative", R"({"y": [1, 2], "h": 0})", positive},
      {"h = -1", "numerical_derivative", R"({"y": [1, 2], "h": -1})", positive},
      {"h a Bool", "numerical_derivative", R"({"y": [1, 2], "h": true})", "refused: h must contain finite real numbers", 0,
       false},
      {"a NaN sample", "numerical_derivative", R"({"y": [1, 1e999], "h": 1})", "refused: y must contain finite real numbers",
       0, false},
      {"slopes beyond the floats", "numerical_derivative", R"({"y": [0, 1e300], "h": 1e-10})",
       "refused: with these inputs, derivative comes out at about 1e310, larger than the largest number this program can represent (about 1.8e308)"},
  };
  run_capability_cases(cases);
}

// Nodes lie symmetrically in (-1, 1), with 0 among them when n is odd, and the weights add up to
// 2, the length of the interval: for n = 3, 5/9 + 8/9 + 5/9 = 2.
TEST(GaussLegendreRule, AnswersAndRefusals) {
  // This upper limit of 40 differs from the 1000 of the midpoint rule, so the two texts are not
  // interchangeable.
  const std::string bad_n = "refused: n must be a whole number from 1 to 40";
  // The expected decimals keep the rounding of the computation: 1.0000000000000002 stands for the
  // exact weight 1, and 0.5555555555555552 for 5/9. A different way of finding the nodes may
  // therefore change the last digits without being wrong.
  const CapabilityCase cases[] = {
      {"n = 1: the midpoint with weight 2", "gauss_legendre_rule", R"({"n": 1})", R"([["nodes",[0.0]],["weights",[2.0]]])",
       0.0},
      {"worked example: -1/sqrt(3), 1/sqrt(3)", "gauss_legendre_rule", R"({"n": 2})",
       R"([["nodes",[-0.5773502691896257,0.5773502691896257]],["weights",[1.0000000000000002,1.0000000000000002]]])",
       1e-15},
      {"n = 3: sqrt(3/5), 0 and weights 5/9, 8/9, 5/9", "gauss_legendre_rule", R"({"n": 3})",
       R"([["nodes",[-0.7745966692414834,0.0,0.7745966692414834]],)"
       R"(["weights",[0.5555555555555552,0.8888888888888888,0.5555555555555552]]])",
       1e-15},
      {"a whole float n", "gauss_legendre_rule", R"({"n": 3.0})",
       R"([["nodes",[-0.7745966692414834,0.0,0.7745966692414834]],)"
       R"(["weights",[0.5555555555555552,0.8888888888888888,0.5555555555555552]]])",
       1e-15, false},
      {"n = 0", "gauss_legendre_rule", R"({"n": 0})", bad_n, 0, false},
      {"n = 41", "gauss_legendre_rule", R"({"n": 41})", bad_n, 0, false},
      {"n = -3", "gauss_legendre_rule", R"({"n": -3})", bad_n, 0, false},
      {"n = 2.5", "gauss_legendre_rule", R"({"n": 2.5})", bad_n, 0, false},
      {"n a Bool", "gauss_legendre_rule", R"({"n": true})", bad_n, 0, false},
  };
  run_capability_cases(cases);
}

// A node t is carried to x = (a + b)/2 + t(b - a)/2 and the weighted sum is multiplied by (b -
// a)/2. In the worked example x = 1 - 1/sqrt(3) and 1 + 1/sqrt(3); x^3 adds 4 and x^2 adds 8/3
// over the two nodes, and the half-width 1 leaves 20/3.
TEST(GaussLegendreIntegral, AnswersAndRefusals) {
  const std::string interval = "refused: the interval must have a < b";
  // The rule with n nodes is exact up to degree 2n - 1, which decides the x^4 rows: n = 3 reaches
  // degree 5 and gives 2/5 up to rounding, while n = 2 stops at degree 3 and gives 2(1/9) = 2/9.
  // For the same reason x^2 with n = 1 is expected as 2, not 8/3. As in the midpoint rule, the
  // interval is tested before n.
  const CapabilityCase cases[] = {
      {"worked example: x^3 + x^2 on [0, 2] is 20/3", "gauss_legendre_integral",
       R"({"coefficients": [1, 1, 0, 0], "a": 0, "b": 2, "n": 2})", R"([["integral",6.666666666666669]])", 1e-15},
      {"float limits as integer ones", "gauss_legendre_integral",
       R"({"coefficients": [1, 1, 0, 0], "a": 0.0, "b": 2.0, "n": 2})", R"([["integral",6.666666666666669]])", 1e-15},
      {"x^4 on [-1, 1], n = 3: 2/5", "gauss_legendre_integral",
       R"({"coefficients": [1, 0, 0, 0, 0], "a": -1, "b": 1, "n": 3})", R"([["integral",0.3999999999999999]])", 1e-15},
      {"x^4 on [-1, 1], n = 2: the rule's 2/9, not the integral", "gauss_legendre_integral",
       R"({"coefficients": [1, 0, 0, 0, 0], "a": -1, "b": 1, "n": 2})", R"([["integral",0.22222222222222224]])", 1e-15},
      {"n = 1: (b - a) p((a + b)/2)", "gauss_legendre_integral", R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 1})",
       R"([["integral",2.0]])", 0.0},
      {"leading zeros dropped", "gauss_legendre_integral", R"({"coefficients": [0, 0, 2, 1], "a": 0, "b": 1, "n": 2})",
       R"([["integral",2.0000000000000004]])", 1e-15},
      {"the zero polynomial", "gauss_legendre_integral", R"({"coefficients": [0], "a": 0, "b": 1, "n": 5})",
       R"([["integral",0.0]])", 0.0},
      {"a = b", "gauss_legendre_integral", R"({"coefficients": [1], "a": 1, "b": 1, "n": 2})", interval},
      {"a > b", "gauss_legendre_integral", R"({"coefficients": [1], "a": 2, "b": 1, "n": 2})", interval},
      {"a = b and n = 0: the interval first", "gauss_legendre_integral", R"({"coefficients": [1], "a": 1, "b": 1, "n": 0})",
       interval, 0, false},
      {"n = 0", "gauss_legendre_integral", R"({"coefficients": [1], "a": 0, "b": 1, "n": 0})",
       "refused: n must be a whole number from 1 to 40", 0, false},
      {"n = 41", "gauss_legendre_integral", R"({"coefficients": [1], "a": 0, "b": 1, "n": 41})",
       "refused: n must be a whole number from 1 to 40", 0, false},
      {"14 coefficients", "gauss_legendre_integral",
       R"({"coefficients": )" + repeated(14, "1") + R"(, "a": 0, "b": 1, "n": 2})",
       "refused: coefficients allows at most 13 entries"},
      {"infinite b", "gauss_legendre_integral", R"({"coefficients": [1], "a": 0, "b": 1e999, "n": 2})",
       "refused: b must contain finite real numbers", 0, false},
      // The float sum overflows; the exact integral b^4 / 4 names the size.
      {"an integral beyond the floats", "gauss_legendre_integral",
       R"({"coefficients": [1, 0, 0, 0], "a": 0, "b": 1e100, "n": 2})",
       "refused: with these inputs, integral comes out at about 1e399, larger than the largest number this program can represent (about 1.8e308)"},
  };
  run_capability_cases(cases);
}

}  // namespace
}  // namespace quadrature_dispatch_test
}  // namespace qv::la::test
