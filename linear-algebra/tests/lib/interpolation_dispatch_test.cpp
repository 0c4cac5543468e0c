// The interpolation capabilities end to end: each worked example, the edge cases that decide their
// answers, every refusal text, and the residual of the answer, through la_dispatch and through the
// engine's JSON entry.
#include <gtest/gtest.h>

#include <string>

#include "capability_case_support.hpp"

namespace qv::la::test {
namespace interpolation_dispatch_test {
namespace {

// The linear table is closed at both ends: with knots 10, 20, 30 the points 10 and 30 are answered
// with 5 and 4, while 9.99 and 35 both get this text. Only linear_interpolation expects it here;
// the Lagrange cases evaluate outside the nodes.
const std::string kOutside = "refused: the point must lie within the range of the x values (no extrapolation)";
// Expected from all four capabilities tested here. For linear_interpolation it stays apart from
// the ordering refusal: x = [0, 1, 1] gets this text, x = [0, 2, 1] the one about strictly
// increasing values.
const std::string kNotDistinct = "refused: the x values must be distinct";
// In the cases using it, both lists meet their own minimum sizes, so the mismatch alone decides
// the refusal.
const std::string kLengths = "refused: x and y must have the same number of values";

// The cubes of 0 .. n-1 written out.
std::string cubes(int n) {
  // For n = 3 the result is "[0, 1, 8]", and for n = 0 it is "[]".
  std::string text = "[";
  // The cube is computed in int, which holds it up to i = 1290; the longest list asked for here
  // ends at 15 cubed, 3375. The separator goes before each item but the first, as a JSON list
  // allows no trailing comma.
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::to_string(i * i * i);
  return text + "]";
}

// The value lies on the segment between the two knots around the point. For the table of tens at
// 25 that is 9 + (25 - 20) / (30 - 20) * (4 - 9) = 6.5, and at a knot it is the knot's own y. The
// single point of "one point" equals the x asked for and is still refused, because two knots are
// the minimum. 1e999 exceeds a double's range and is refused as not finite.
TEST(LinearInterpolation, AnswersAndRefusals) {
  const CapabilityCase cases[] = {
      {"worked example: 2.5 on [1, 3]", "linear_interpolation", R"({"x": [0, 1, 3], "y": [0, 2, 3], "at": 2})",
       R"([["value",2.5]])", 0.0},
      {"the table of tens at 25", "linear_interpolation", R"({"x": [10, 20, 30], "y": [5, 9, 4], "at": 25})",
       R"([["value",6.5]])", 0.0},
      {"the first knot", "linear_interpolation", R"({"x": [10, 20, 30], "y": [5, 9, 4], "at": 10})",
       R"([["value",5.0]])", 0.0},
      {"an inner knot", "linear_interpolation", R"({"x": [10, 20, 30], "y": [5, 9, 4], "at": 20})",
       R"([["value",9.0]])", 0.0},
      {"the last knot", "linear_interpolation", R"({"x": [10, 20, 30], "y": [5, 9, 4], "at": 30})",
       R"([["value",4.0]])", 0.0},
      {"two points", "linear_interpolation", R"({"x": [0, 1], "y": [1, 3], "at": 0.25})", R"([["value",1.5]])", 0.0},
      {"0.1 is exactly 1/10", "linear_interpolation", R"({"x": [0, 1], "y": [0, 1], "at": 0.1})", R"([["value",0.1]])",
       0.0},
      {"beyond the table", "linear_interpolation", R"({"x": [10, 20, 30], "y": [5, 9, 4], "at": 35})", kOutside},
      {"before the table", "linear_interpolation", R"({"x": [10, 20, 30], "y": [5, 9, 4], "at": 9.99})", kOutside},
      {"out of order", "linear_interpolation", R"({"x": [0, 2, 1], "y": [0, 1, 2], "at": 1})",
       "refused: the x values must be strictly increasing"},
      {"a repeated knot", "linear_interpolation", R"({"x": [0, 1, 1], "y": [0, 1, 2], "at": 1})", kNotDistinct},
      {"one point", "linear_interpolation", R"({"x": [1], "y": [1], "at": 1})", "refused: x needs at least 2 entries"},
      {"lengths differ", "linear_interpolation", R"({"x": [0, 1, 2], "y": [0, 1], "at": 1})", kLengths},
      {"an infinite point", "linear_interpolation", R"({"x": [0, 1], "y": [0, 1], "at": 1e999})",
       "refused: at must contain finite real numbers", 0, false},
  };
  run_capability_cases(cases);
}

// In the worked example the basis values at 1.5 are -0.125, 0.75 and 0.375, so the answer is
// -0.125 * 1 + 0.75 * 3 + 0.375 * 2 = 2.875. Order does not matter, and equality of x goes by
// value, so 1 and 1.0 collide. In the overflow case the slope is -2e300 / 1e-300 = -2e600; at
// 1e300 the value is about -2e900, which the text gives by its power of ten.
TEST(LagrangeInterpolation, AnswersAndRefusals) {
  const CapabilityCase cases[] = {
      {"worked example", "lagrange_interpolation", R"({"x": [0, 1, 2], "y": [1, 3, 2], "at": 1.5})",
       R"([["value",2.875]])", 0.0},
      {"data on t^2", "lagrange_interpolation", R"({"x": [1, 2, 4], "y": [1, 4, 16], "at": 3})", R"([["value",9.0]])",
       0.0},
      {"out of order gives the same polynomial", "lagrange_interpolation",
       R"({"x": [2, 0, 1], "y": [2, 1, 3], "at": 1.5})", R"([["value",2.875]])", 0.0},
      {"one point: a constant", "lagrange_interpolation", R"({"x": [5], "y": [7], "at": -100})", R"([["value",7.0]])",
       0.0},
      {"extrapolation is evaluated", "lagrange_interpolation", R"({"x": [0, 1], "y": [0, 1], "at": 3})",
       R"([["value",3.0]])", 0.0},
      {"tenths are exact", "lagrange_interpolation", R"({"x": [0.1, 0.2, 0.3], "y": [0.01, 0.04, 0.09], "at": 0.7})",
       R"([["value",0.49]])", 0.0},
      {"60 points", "lagrange_interpolation", R"({"x": )" + ramp(60) + R"(, "y": )" + ramp(60) + R"(, "at": 61.5})",
       R"([["value",61.5]])", 0.0},
      {"a value beyond the largest float", "lagrange_interpolation",
       R"({"x": [1e-300, 2e-300], "y": [1e300, -1e300], "at": 1e300})",
       "refused: with these inputs, value comes out at about 1e900, larger than the largest number this program can "
       "represent (about 1.8e308)"},
      {"a repeated x", "lagrange_interpolation", R"({"x": [1, 1, 2], "y": [1, 3, 2], "at": 1.5})", kNotDistinct},
      {"1 and 1.0 are the same x", "lagrange_interpolation", R"({"x": [1, 1.0], "y": [1, 3], "at": 1.5})",
       kNotDistinct},
      {"61 points", "lagrange_interpolation", R"({"x": )" + ramp(61) + R"(, "y": )" + ramp(61) + R"(, "at": 1})",
       "refused: x allows at most 60 entries"},
      {"no points", "lagrange_interpolation", R"({"x": [], "y": [], "at": 1})", "refused: x needs at least 1 entries"},
      {"a Bool point", "lagrange_interpolation", R"({"x": [1], "y": [1], "at": true})",
       "refused: at must contain finite real numbers", 0, false},
  };
  run_capability_cases(cases);
}

// The coefficients belong to the Newton form, so they depend on the node order. For x = 1, 2, 4
// the first differences are 3 and 6 and the second is (6 - 3) / (4 - 1) = 1, giving [1, 3, 1]; the
// reversed nodes give [16, 6, 1]. In the overflow case the first difference, (2 - 1e300) / 1e-300,
// is just under 1e600 in size, hence the 1e599 in the text, although the second is about -2e600.
TEST(NewtonDividedDifferences, AnswersAndRefusals) {
  const CapabilityCase cases[] = {
      {"worked example", "newton_divided_differences", R"({"x": [1, 2, 4], "y": [1, 4, 16]})",
       R"([["coefficients",[1.0,3.0,1.0]]])", 0.0},
      {"second question", "newton_divided_differences", R"({"x": [0, 1, 3], "y": [1, 2, 10]})",
       R"([["coefficients",[1.0,1.0,1.0]]])", 0.0},
      {"one point", "newton_divided_differences", R"({"x": [5], "y": [7]})", R"([["coefficients",[7.0]]])", 0.0},
      {"two points", "newton_divided_differences", R"({"x": [0, 2], "y": [1, 5]})", R"([["coefficients",[1.0,2.0]]])",
       0.0},
      {"the nodes in the order given", "newton_divided_differences", R"({"x": [4, 2, 1], "y": [16, 4, 1]})",
       R"([["coefficients",[16.0,6.0,1.0]]])", 0.0},
      {"exact until the end: 1/3", "newton_divided_differences", R"({"x": [0, 3], "y": [0, 1]})",
       R"([["coefficients",[0.0,0.3333333333333333]]])", 0.0},
      {"a difference beyond the largest float", "newton_divided_differences",
       R"({"x": [1e-300, 2e-300, 3e-300], "y": [1e300, 2, -1e300]})",
       "refused: with these inputs, coefficients comes out at about 1e599, larger than the largest number this program "
       "can represent (about 1.8e308)"},
      {"a repeated x", "newton_divided_differences", R"({"x": [1, 1, 3], "y": [1, 2, 3]})", kNotDistinct},
      {"y too short", "newton_divided_differences", R"({"x": [1, 2, 3], "y": [1, 2]})", kLengths},
      {"an infinite y", "newton_divided_differences", R"({"x": [1, 2], "y": [1, 1e999]})",
       "refused: y must contain finite real numbers", 0, false},
  };
  run_capability_cases(cases);
}

// Coefficients come constant term first, one for each point, so 15 points on x^3 give a 1 in
// fourth place and zeros up to the fifteenth. Unlike the Newton form they do not depend on the
// order of the points. In the overflow case the divided differences are 1e300 and 2e300, and the
// leading coefficient is (2e300 - 1e300) / 2e-300 = 5e599; the other two coefficients, about 1 and
// -5e299, would fit in a double.
TEST(InterpolatingPolynomial, AnswersAndRefusals) {
  const CapabilityCase cases[] = {
      {"worked example: 1 + x + x^2", "interpolating_polynomial", R"({"x": [0, 1, 2], "y": [1, 3, 7]})",
       R"([["coefficients",[1.0,1.0,1.0]]])", 0.0},
      {"second question: 1 + x^2", "interpolating_polynomial", R"({"x": [-1, 0, 1], "y": [2, 1, 2]})",
       R"([["coefficients",[1.0,0.0,1.0]]])", 0.0},
      {"one point: a constant", "interpolating_polynomial", R"({"x": [5], "y": [3]})", R"([["coefficients",[3.0]]])",
       0.0},
      {"the order of the points does not matter", "interpolating_polynomial", R"({"x": [2, 0, 1], "y": [7, 1, 3]})",
       R"([["coefficients",[1.0,1.0,1.0]]])", 0.0},
      {"tenths are exact", "interpolating_polynomial", R"({"x": [0.1, 0.2, 0.3], "y": [0.1, 0.2, 0.3]})",
       R"([["coefficients",[0.0,1.0,0.0]]])", 0.0},
      {"15 points on x^3", "interpolating_polynomial", R"({"x": )" + ramp(15) + R"(, "y": )" + cubes(15) + "}",
       R"([["coefficients",[0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]]])", 0.0},
      {"16 points", "interpolating_polynomial", R"({"x": )" + ramp(16) + R"(, "y": )" + cubes(16) + "}",
       "refused: at most 15 points (the coefficients of a higher-degree interpolant are ill conditioned)"},
      {"a coefficient beyond the largest float", "interpolating_polynomial",
       R"({"x": [1e-300, 2e-300, 3e-300], "y": [1, 2, 4]})",
       "refused: with these inputs, coefficients comes out at about 1e599, larger than the largest number this program "
       "can represent (about 1.8e308)"},
      {"1 and 1.0 are the same x", "interpolating_polynomial", R"({"x": [1, 1.0], "y": [1, 2]})", kNotDistinct},
      {"x given as a matrix", "interpolating_polynomial", R"({"x": [[1, 2]], "y": [1, 2]})",
       "refused: x must be a list of numbers", 0, false},
  };
  run_capability_cases(cases);
}

}  // namespace
}  // namespace interpolation_dispatch_test
}  // namespace qv::la::test
