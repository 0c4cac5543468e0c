// The Poisson checks fed answers directly: the right answer passes, and a wrong value, a wrong
// spacing or a wrong shape is withheld. The largest problems each capability accepts are solved
// with a residual far below the bound.
#include "procedures/numerical/poisson.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "capability_test_support.hpp"
#include "check_case_support.hpp"

namespace qv::la::test {
namespace poisson_test {
namespace {

using py::InputMatrix;
using py::InputVector;
using py::Value;

// The last two numbers of a row bracket the residual the check must give: 0 and 0 for an exact
// match, 1 and 1 for an answer of the wrong shape or with an output missing, and an open upper end
// for wrong values.
TEST(PoissonChecks, PassTheRightAnswerAndWithholdWrongOnes) {
  // With L = 1 and three inner points the spacing is 1/4, not 1/3. The first equation gives (2 *
  // 0.09375 - 0.125) / 0.0625 = 1, which is f. These numbers are exact in binary, so the right
  // answer can be held to a residual of exactly 0.
  const pack::InputMap line{{"f", InputVector{1, 1, 1}}, {"L", std::int64_t{1}}};
  const pack::InputMap grid{{"f", InputMatrix{{1, 1}, {1, 1}}}, {"h", 0.5}};
  const Value u = floats({0.09375, 0.125, 0.09375});
  const auto one_d = [](Value u, double h) { return dict({{"u", u}, {"h", Value::float64(h)}}); };
  const CheckCase cases[] = {
      {"1-D: right", la_poisson_1d_check, line, one_d(u, 0.25), 0, 0},
      {"1-D: the first value off", la_poisson_1d_check, line, one_d(floats({0.1, 0.125, 0.09375}), 0.25), 1e-3,
       kUnbounded},
      {"1-D: the spacing L/n", la_poisson_1d_check, line, one_d(u, 1.0 / 3.0), 0.3, kUnbounded},
      {"1-D: one value short", la_poisson_1d_check, line, one_d(floats({0.09375, 0.125}), 0.25), 1, 1},
      {"1-D: no spacing", la_poisson_1d_check, line, dict({{"u", u}}), 1, 1},
      {"2-D: right", la_poisson_2d_check, grid, dict({{"u", rows({{0.125, 0.125}, {0.125, 0.125}})}}), 0, 1e-16},
      {"2-D: an entry off", la_poisson_2d_check, grid, dict({{"u", rows({{0.125, 0.125}, {0.125, 0.13}})}}), 1e-3,
       kUnbounded},
      {"2-D: the transposed shape", la_poisson_2d_check, pack::InputMap{{"f", InputMatrix{{1, 1, 1}}}, {"h", 1.0}},
       dict({{"u", rows({{0.7142857142857143}, {0.8571428571428572}, {0.7142857142857142}})}}), 1, 1},
      {"2-D: a short second row", la_poisson_2d_check, grid, dict({{"u", rows({{0.125, 0.125}, {0.125}})}}), 1, 1},
  };
  run_check_cases(cases);
}

TEST(PoissonProblems, TheLargestAcceptedSizesSolve) {
  const CapabilityUnderTest one_d{{"f", "L"}, la_poisson_1d_compute, la_poisson_1d_check};
  const CapabilityUnderTest two_d{{"f", "h"}, la_poisson_2d_compute, la_poisson_2d_check};
  InputVector ramp;
  // The values cycle through -3 to 3, so the right-hand side changes sign and is not symmetric.
  for (int k = 0; k < 200; ++k) ramp.push_back(k % 7 - 3);
  InputMatrix square(12, std::vector<double>(12, 0.0));
  // The entries run from -2 to 2. As 12 % 5 is 2, each row is the one above it shifted by two
  // places, so no two neighbouring rows are alike.
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) square[i][j] = (i * 12 + j) % 5 - 2;
  const pack::NativeResult line = run_capability(one_d, pack::InputMap{{"f", ramp}, {"L", 3.0}});
  const pack::NativeResult grid = run_capability(two_d, pack::InputMap{{"f", square}, {"h", 0.25}});
  // Both results must be Solved before a residual is read from them; otherwise the test stops here
  // and prints the refusal.
  ASSERT_TRUE(std::holds_alternative<pack::Solved>(line)) << describe(line);
  ASSERT_TRUE(std::holds_alternative<pack::Solved>(grid)) << describe(grid);
  EXPECT_LT(residual_of(line), 1e-15);
  EXPECT_LT(residual_of(grid), 1e-14);
}

}  // namespace
}  // namespace poisson_test
}  // namespace qv::la::test
