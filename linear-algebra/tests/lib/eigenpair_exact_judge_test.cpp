// Power and inverse iteration where the residual A v - lambda v cannot judge the pair: an eigenvector
// entry far below the others beside entries of 1e300 (shown as rounding residue of the larger ones
// before), an entry that is exactly 0, an eigenvalue some units in its last place off, and an
// eigenvalue below the floats. Each answer is held to the exact pair of the matrix as typed: the
// eigenvalue within four units in its last place, every eigenvector entry within four units of its
// own (the doubles nearest the exact values, computed apart at 3,000 digits).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "eigen_property_support.hpp"
#include "json/json.hpp"

namespace qv::la {
namespace eigenpair_exact_judge_test {
namespace {

using test::number_of;

bool within_four_units(double x, double exact) {
  const double spacing = exact == 0.0 ? std::numeric_limits<double>::denorm_min()
                                      : std::fabs(std::nextafter(exact, 2 * exact) - exact);
  return std::fabs(x - exact) <= 4 * spacing;
}

TEST(EigenpairExactJudge, EveryEntryIsRightToItsOwnDigits) {
  struct Case {
    const char* key;
    const char* A;
    double eigenvalue;
    std::vector<double> eigenvector;
  };
  const Case cases[] = {
      // 6.149891037462568e-17 in place of the first entry before.
      {"inverse_iteration", "[[1, 1e300, 1e300], [1e300, 1e150, -1e300], [1e300, -1, 1e300]]", 1e300,
       {-7.071067811865475e-151, 0.7071067811865476, -0.7071067811865476}},
      // -1.5372967345311091e-15 before.
      {"power_iteration", "[[1e-300, 1e150, -1e150], [-1, 1e-150, -1e150], [0, -1e-300, -1e150]]", -1e150,
       {7.071067811865475e-301, 0.7071067811865476, 0.7071067811865476}},
      // 2.000000000001819 and -1.0000000000018188e-300 before.
      {"inverse_iteration", "[[0, 1e-150, -1e300], [-1e300, 1, 0], [-1, -1e-300, 1e-300]]", 2.0,
       {-1e-300, 1.0, 0.0}},
      // 2.0000000000000013 before: six units of the root just below 2.
      {"inverse_iteration", "[[1, -1e300], [-1, -1e300]]", 2.0, {1.0, -1e-300}},
      // An entry exactly 0 answered as -1.7449631631503066e-16 before.
      {"inverse_iteration", "[[-7, 4, -6], [1, -7, 6], [0, 4, -9]]", -3.0, {0.0, 0.8320502943378437, 0.5547001962252291}},
      // -4.000000000000012 before.
      {"power_iteration", "[[-1, -3, 0, 0], [1, 3, 0, 0], [0, 0, -1, 0], [0, 0, 4, -4]]", -4.0, {0.0, 0.0, 0.0, 1.0}},
      // Answered as before: the documented example.
      {"inverse_iteration", "[[4, 1], [2, 3]]", 2.0, {-0.4472135954999579, 0.8944271909999159}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.A);
    const json::JsonValue outcome = test::solve_matrix(c.key, c.A);
    ASSERT_EQ(outcome.find("outcome")->as_string(), "SOLVED") << outcome.find("message")->as_string();
    const auto& values = outcome.find("values")->items();
    const double lambda = number_of(values[0].items()[1]);
    EXPECT_TRUE(within_four_units(lambda, c.eigenvalue)) << lambda;
    const auto& v = values[1].items()[1].items();
    ASSERT_EQ(v.size(), c.eigenvector.size());
    for (std::size_t i = 0; i < v.size(); ++i)
      EXPECT_TRUE(within_four_units(number_of(v[i]), c.eigenvector[i])) << i << ": " << number_of(v[i]);
  }
}

TEST(EigenpairExactJudge, AnEigenvalueBelowTheFloatsIsRefusedWithItsSize) {
  // About 1e-450: a float on the scale the iteration works on, 0.0 once scaled back.
  const json::JsonValue outcome = test::solve_matrix("inverse_iteration", "[[0, -1e-300], [1e-300, 1e-150]]");
  EXPECT_EQ(outcome.find("outcome")->as_string(), "INVALID_INPUT");
  EXPECT_EQ(outcome.find("message")->as_string(),
            "Smallest eigenvalue by inverse iteration: with these inputs, eigenvalue comes out at about 1e-450, "
            "smaller than the smallest number this program can represent (about 1e-308): it is effectively zero.");
  // Its largest eigenvalue, 1e-150, is answered.
  const json::JsonValue largest = test::solve_matrix("power_iteration", "[[0, -1e-300], [1e-300, 1e-150]]");
  EXPECT_EQ(largest.find("outcome")->as_string(), "SOLVED");
}

}  // namespace
}  // namespace eigenpair_exact_judge_test
}  // namespace qv::la
