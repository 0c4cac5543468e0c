// The Poisson capabilities end to end: each worked example, the shapes that decide how the systems
// are built, every refusal text, and the residual of the answer, through la_dispatch and through the
// engine's JSON entry.
#include <gtest/gtest.h>

#include <string>

#include "capability_case_support.hpp"

namespace qv::la::test {
namespace poisson_dispatch_test {
namespace {

// The expected answers fit the scheme 2u_i - u_(i-1) - u_(i+1) = h^2 f_i with zero values at both
// ends and h = L / (n + 1) for n source values. In the worked example h = 1/4, and the first
// equation reads 2(3/32) - 1/8 = 1/16 = h^2.
TEST(Poisson1d, AnswersAndRefusals) {
  const std::string positive = "refused: the interval length L must be positive";
  // The literal 1e999 is too large for a double and stands for infinity. With L = 0.1 and one
  // value, h = 0.05 and u = 0.0025 / 2 = 0.00125. Rows that end in false go through the dispatcher
  // alone.
  const CapabilityCase cases[] = {
      {"worked example: 3/32, 1/8, 3/32", "poisson_1d", R"({"f": [1, 1, 1], "L": 1})",
       R"([["u",[0.09375,0.125,0.09375]],["h",0.25]])", 0.0},
      {"h = 1", "poisson_1d", R"({"f": [2, 2, 2], "L": 4})", R"([["u",[3.0,4.0,3.0]],["h",1.0]])", 0.0},
      {"one point: h^2 f / 2", "poisson_1d", R"({"f": [8], "L": 2})", R"([["u",[4.0]],["h",1.0]])", 0.0},
      {"a zero source", "poisson_1d", R"({"f": [0, 0], "L": 3})", R"([["u",[0.0,0.0]],["h",1.0]])", 0.0},
      {"L = 0.1 is exactly 1/10", "poisson_1d", R"({"f": [1], "L": 0.1})", R"([["u",[0.00125]],["h",0.05]])", 1e-16},
      {"L = 0", "poisson_1d", R"({"f": [1, 1], "L": 0})", positive},
      {"L = -4", "poisson_1d", R"({"f": [2, 2, 2], "L": -4})", positive},
      {"infinite L", "poisson_1d", R"({"f": [1], "L": 1e999})", "refused: L must contain finite real numbers", 0, false},
      {"no values", "poisson_1d", R"({"f": [], "L": 1})", "refused: f needs at least 1 entries", 0, false},
      {"201 values", "poisson_1d", R"({"f": )" + ramp(201) + R"(, "L": 1})", "refused: f allows at most 200 entries"},
      {"an infinite value", "poisson_1d", R"({"f": [1, 1e999], "L": 1})", "refused: f must contain finite real numbers", 0,
       false},
  };
  run_capability_cases(cases);
}

// The answers fit 4u minus the four neighbours = h^2 f, with zero outside the grid. On the 2 by 2
// grid each point has two inner neighbours, so 4u - 2u = 0.25 and u = 0.125. For one row of three,
// 4(5/7) - 6/7 = 2 and 4(6/7) - 2(5/7) = 2.
TEST(Poisson2d, AnswersAndRefusals) {
  const std::string positive = "refused: the grid spacing h must be positive";
  // One text serves both directions: 13 rows of 2 and 2 rows of 13 each break the limit, although
  // they hold just 26 entries.
  const std::string too_large = "refused: f may have at most 12 rows and columns";
  // Points that are equal by symmetry may differ in the last digit, such as 0.7142857142857143 and
  // 0.7142857142857142, because elimination rounds them differently; a change in its order can
  // change these digits. The row with 13 rows and an infinite entry breaks two rules at once and
  // so fixes which is reported. The empty row is expected as "withheld" with its answer, not as
  // "refused".
  const CapabilityCase cases[] = {
      {"worked example: the second row's last bit from the elimination order", "poisson_2d",
       R"({"f": [[1, 1], [1, 1]], "h": 0.5})", R"([["u",[[0.125,0.125],[0.12499999999999999,0.12499999999999999]]]])",
       1e-16},
      {"the second template", "poisson_2d", R"({"f": [[4, 0, 4], [0, 4, 0], [4, 0, 4]], "h": 1})",
       R"([["u",[[1.75,1.5,1.75],[1.4999999999999998,2.5,1.4999999999999998],[1.75,1.5000000000000002,1.75]]]])", 1e-15},
      {"one interior point: 4u = h^2 f", "poisson_2d", R"({"f": [[5]], "h": 2})", R"([["u",[[5.0]]]])", 0.0},
      {"one grid row: 5/7, 6/7, 5/7 from a system of half-bandwidth m", "poisson_2d", R"({"f": [[2, 2, 2]], "h": 1})",
       R"([["u",[[0.7142857142857143,0.8571428571428572,0.7142857142857142]]]])", 1e-15},
      {"one grid column", "poisson_2d", R"({"f": [[2], [2], [2]], "h": 1})",
       R"([["u",[[0.7142857142857143],[0.8571428571428572],[0.7142857142857142]]]])", 1e-15},
      {"a zero source: the scale falls back to 1e-300", "poisson_2d", R"({"f": [[0, 0], [0, 0]], "h": 1})",
       R"([["u",[[0.0,0.0],[0.0,0.0]]]])", 0.0},
      {"h = 0", "poisson_2d", R"({"f": [[1]], "h": 0})", positive},
      {"h = -1", "poisson_2d", R"({"f": [[1]], "h": -1})", positive},
      {"h a Bool", "poisson_2d", R"({"f": [[1]], "h": true})", "refused: h must contain finite real numbers", 0, false},
      {"13 rows", "poisson_2d", R"({"f": )" + diagonal(13, 2, 1) + R"(, "h": 1})", too_large},
      {"13 columns", "poisson_2d", R"({"f": )" + diagonal(2, 13, 1) + R"(, "h": 1})", too_large},
      {"too large and a NaN: the entries are tested first", "poisson_2d",
       R"({"f": [[1e999, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0]], "h": 1})",
       "refused: f must contain finite real numbers", 0, false},
      {"ragged rows", "poisson_2d", R"({"f": [[1, 2], [3]], "h": 1})", "refused: f must be rectangular (rows of equal length)",
       0, false},
      {"a row without entries: the check's maximum fails", "poisson_2d", R"({"f": [[]], "h": 1})", R"(withheld: [["u",[[]]]])",
       0, false},
  };
  run_capability_cases(cases);
}

}  // namespace
}  // namespace poisson_dispatch_test
}  // namespace qv::la::test
