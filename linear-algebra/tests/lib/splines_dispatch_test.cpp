// The cubic splines end to end: each worked example, the edge cases that decide their answers,
// every refusal text in its order, and the residual of the answer, through la_dispatch and through
// the engine's JSON entry.
#include <gtest/gtest.h>

#include <string>

#include "capability_case_support.hpp"

namespace qv::la::test {
namespace splines_dispatch_test {
namespace {

// Shared by both tests, so the two capabilities must refuse an outside point in exactly the same
// words. The range is closed: with knots 0, 1, 2 the points 0 and 2 are answered, while -0.5 and
// 2.5 get this text.
const std::string kOutside = "refused: the point must lie within the range of the x values (no extrapolation)";

// The natural spline has zero second derivative at both end knots. It takes 3 to 60 knots, and the
// rows with 2 and 61 sit just outside those limits. The row [0, 1, 1] breaks both the distinctness
// and the order rule, so its expected text fixes that distinctness is reported first.
TEST(NaturalCubicSpline, AnswersAndRefusals) {
  // For y = 0, 1, 0 the one inner equation is 4 M1 = 6(-1 - 1), so the second derivative M1 is -3
  // and the value at 0.5 is 0.5 + 3/16 = 0.6875. For the cubes 0, 1, 8, 27 the inner second
  // derivatives are 4.8 and 16.8, giving 4.5 - 21.6/16 = 3.15 at 1.5, not 1.5^3 = 3.375, because
  // x^3 has a nonzero second derivative at x = 3.
  const CapabilityCase cases[] = {
      {"worked example: 11/16", "natural_cubic_spline", R"({"x": [0, 1, 2], "y": [0, 1, 0], "at": 0.5})",
       R"([["value",0.6875]])", 0.0},
      {"second question: 63/20", "natural_cubic_spline", R"({"x": [0, 1, 2, 3], "y": [0, 1, 8, 27], "at": 1.5})",
       R"([["value",3.15]])", 0.0},
      {"the first knot", "natural_cubic_spline", R"({"x": [0, 1, 2], "y": [0, 1, 0], "at": 0})", R"([["value",0.0]])",
       0.0},
      {"an inner knot", "natural_cubic_spline", R"({"x": [0, 1, 2], "y": [0, 1, 0], "at": 1})", R"([["value",1.0]])",
       0.0},
      {"the last knot", "natural_cubic_spline", R"({"x": [0, 1, 2], "y": [0, 1, 0], "at": 2})", R"([["value",0.0]])",
       0.0},
      // Knots and point read as 1/10, 2/10, 3/10 and 15/100: the spline of a line is the line.
      {"decimals are exact", "natural_cubic_spline", R"({"x": [0.1, 0.2, 0.3], "y": [0.1, 0.2, 0.3], "at": 0.15})",
       R"([["value",0.15]])", 0.0},
      {"60 knots", "natural_cubic_spline", R"({"x": )" + ramp(60) + R"(, "y": )" + ramp(60) + R"(, "at": 58.5})",
       R"([["value",58.5]])", 0.0},
      {"beyond the knots", "natural_cubic_spline", R"({"x": [0, 1, 2], "y": [0, 1, 0], "at": 2.5})", kOutside},
      {"before the knots", "natural_cubic_spline", R"({"x": [0, 1, 2], "y": [0, 1, 0], "at": -0.5})", kOutside},
      {"two knots", "natural_cubic_spline", R"({"x": [0, 2], "y": [1, 5], "at": 0.5})",
       "refused: x needs at least 3 entries"},
      {"61 knots", "natural_cubic_spline", R"({"x": )" + ramp(61) + R"(, "y": )" + ramp(61) + R"(, "at": 1})",
       "refused: x allows at most 60 entries"},
      {"a repeated knot before the order", "natural_cubic_spline", R"({"x": [0, 1, 1], "y": [0, 1, 0], "at": 1})",
       "refused: the x values must be distinct"},
      {"out of order", "natural_cubic_spline", R"({"x": [0, 2, 1], "y": [0, 1, 0], "at": 1})",
       "refused: the x values must be strictly increasing"},
      {"lengths differ", "natural_cubic_spline", R"({"x": [0, 1, 2], "y": [0, 1, 0, 4], "at": 1})",
       "refused: x and y must have the same number of values"},
      {"an infinite point", "natural_cubic_spline", R"({"x": [0, 1, 2], "y": [0, 1, 0], "at": 1e999})",
       "refused: at must contain finite real numbers", 0, false},
  };
  run_capability_cases(cases);
}

// The given end slopes replace the natural end conditions, so two knots are enough here and one is
// refused. The rows also fix the order of the refusals: with an infinite slope_start, the point 3
// is refused for its range, and the slope is named only when the point lies inside.
TEST(ClampedCubicSpline, AnswersAndRefusals) {
  // A fragment without its braces: each row that uses it adds the opening brace, then the slopes,
  // the point and the closing brace. Rows with other knots write out the whole object.
  const std::string worked = R"("x": [0, 1, 2], "y": [0, 1, 0])";
  // With slopes 1 and -1 the second derivatives at the knots are 2, -4, 2, so the value at 0.5 is
  // 0.5 - (2 - 4)/16 = 0.625. The cubes with slopes 0 and 12 give back x^3 itself, 3.375 at 1.5.
  // For two knots with flat ends, the point 0.5 is a quarter of the way along, so the value is 1 +
  // 4(3/16 - 2/64) = 1.625.
  const CapabilityCase cases[] = {
      {"worked example: 5/8", "clamped_cubic_spline",
       "{" + worked + R"(, "slope_start": 1, "slope_end": -1, "at": 0.5})", R"([["value",0.625]])", 0.0},
      {"data of x^3 with its true slopes: 27/8", "clamped_cubic_spline",
       R"({"x": [0, 1, 2], "y": [0, 1, 8], "slope_start": 0, "slope_end": 12, "at": 1.5})", R"([["value",3.375]])",
       0.0},
      {"two knots: the Hermite cubic, 13/8", "clamped_cubic_spline",
       R"({"x": [0, 2], "y": [1, 5], "slope_start": 0, "slope_end": 0, "at": 0.5})", R"([["value",1.625]])", 0.0},
      {"an inner knot", "clamped_cubic_spline", "{" + worked + R"(, "slope_start": 1, "slope_end": -1, "at": 1})",
       R"([["value",1.0]])", 0.0},
      {"the last knot", "clamped_cubic_spline", "{" + worked + R"(, "slope_start": 1, "slope_end": -1, "at": 2})",
       R"([["value",0.0]])", 0.0},
      // The Hermite cubic of two knots 100 apart bulges by h (s0 - s1) / 8 = 2.5e309 midway.
      {"a value beyond the largest float", "clamped_cubic_spline",
       R"({"x": [0, 100], "y": [0, 0], "slope_start": 1e308, "slope_end": -1e308, "at": 50})",
       "refused: with these inputs, value comes out at about 1e309, larger than the largest number this program can "
       "represent (about 1.8e308)"},
      {"one knot", "clamped_cubic_spline", R"({"x": [0], "y": [0], "slope_start": 1, "slope_end": 1, "at": 0})",
       "refused: x needs at least 2 entries"},
      {"beyond the knots", "clamped_cubic_spline", "{" + worked + R"(, "slope_start": 1, "slope_end": -1, "at": 2.5})",
       kOutside},
      {"an infinite slope with the point inside", "clamped_cubic_spline",
       "{" + worked + R"(, "slope_start": 1e999, "slope_end": -1, "at": 0.5})",
       "refused: slope_start must contain finite real numbers", 0, false},
      {"an infinite slope with the point outside: the range first", "clamped_cubic_spline",
       "{" + worked + R"(, "slope_start": 1e999, "slope_end": -1, "at": 3})", kOutside, 0, false},
      {"an infinite end slope", "clamped_cubic_spline",
       "{" + worked + R"(, "slope_start": 1, "slope_end": -1e999, "at": 0.5})",
       "refused: slope_end must contain finite real numbers", 0, false},
      {"a Bool point", "clamped_cubic_spline", "{" + worked + R"(, "slope_start": 1, "slope_end": -1, "at": true})",
       "refused: at must contain finite real numbers", 0, false},
      {"out of order", "clamped_cubic_spline",
       R"({"x": [0, 2, 1], "y": [0, 1, 0], "slope_start": 1, "slope_end": -1, "at": 1})",
       "refused: the x values must be strictly increasing"},
  };
  run_capability_cases(cases);
}

}  // namespace
}  // namespace splines_dispatch_test
}  // namespace qv::la::test
