// The polynomial capabilities end to end: each worked example, the edge cases that decide their
// answers, every refusal text, and the residual of the answer, through la_dispatch and through the
// engine's JSON entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "capability_case_support.hpp"

namespace qv::la::test {
namespace root_finding_dispatch_test {
namespace {

// [1, 2, ..., n] written out.
std::string ones(int n) {
  std::string text = "[";
  for (int i = 0; i < n; ++i) text += i ? ", 1" : "1";
  return text + "]";
}

TEST(PolynomialEvaluation, AnswersAndRefusals) {
  const CapabilityCase cases[] = {
      {"worked example: 2x^3 - 6x^2 + 2x - 1 at 3", "polynomial_evaluation",
       R"({"coefficients": [2, -6, 2, -1], "x": 3})", R"([["value",5.0],["derivative",20.0]])", 0.0},
      {"second question: x^4 - 3x + 1 at 2", "polynomial_evaluation", R"({"coefficients": [1, 0, 0, -3, 1], "x": 2})",
       R"([["value",11.0],["derivative",29.0]])", 0.0},
      {"leading zeros dropped: x + 2", "polynomial_evaluation", R"({"coefficients": [0, 0, 1, 2], "x": 5})",
       R"([["value",7.0],["derivative",1.0]])", 0.0},
      {"all zeros: the zero polynomial", "polynomial_evaluation", R"({"coefficients": [0, 0, 0], "x": 4})",
       R"([["value",0.0],["derivative",0.0]])", 0.0},
      {"a constant", "polynomial_evaluation", R"({"coefficients": [7], "x": -2.5})",
       R"([["value",7.0],["derivative",0.0]])", 0.0},
      // Float Horner would give 0.010000000000000002.
      {"x = 0.1 is exactly 1/10", "polynomial_evaluation", R"({"coefficients": [1, 0, 0], "x": 0.1})",
       R"([["value",0.01],["derivative",0.2]])", 0.0},
      {"13 coefficients accepted", "polynomial_evaluation", R"({"coefficients": )" + ones(13) + R"(, "x": 1})",
       R"([["value",13.0],["derivative",78.0]])", 0.0},
      {"14 coefficients, even with a leading 0", "polynomial_evaluation",
       R"({"coefficients": [0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1], "x": 1})",
       "refused: coefficients allows at most 13 entries"},
      {"a value beyond the largest float", "polynomial_evaluation", R"({"coefficients": [1e300, 0, 0], "x": 1e300})",
       "refused: with these inputs, value comes out at about 1e900, larger than the largest number this program can "
       "represent (about 1.8e308)"},
      {"no coefficients", "polynomial_evaluation", R"({"coefficients": [], "x": 1})",
       "refused: coefficients needs at least 1 entries"},
      {"nested coefficients", "polynomial_evaluation", R"({"coefficients": [[1, 2], [3, 4]], "x": 1})",
       "refused: coefficients must be a list of numbers", 0, false},
      {"an infinite coefficient", "polynomial_evaluation", R"({"coefficients": [1, 1e999], "x": 1})",
       "refused: coefficients must contain finite real numbers", 0, false},
      {"an infinite x", "polynomial_evaluation", R"({"coefficients": [1, 2], "x": 1e999})",
       "refused: x must contain finite real numbers", 0, false},
      {"a Bool x", "polynomial_evaluation", R"({"coefficients": [1, 2], "x": true})",
       "refused: x must contain finite real numbers", 0, false},
  };
  run_capability_cases(cases);
}

const std::string kRoot = R"([["root",2.0945514815423265]])";
// The root 1e-600 of 1e300 x - 1e-300: a step from 0 rounds to 0, where p is -1e-300.
const std::string kRootBelowFloats =
    "refused: with these inputs, root comes out at about 1e-600, smaller than the smallest number this program can "
    "represent (about 5e-324): it is effectively zero";

TEST(NewtonRoot, AnswersAndRefusals) {
  const std::string ill_conditioned = "refused: the iteration did not reach a simple, well-conditioned root";
  const std::string breaks_down = "refused: p'(x) = 0 at an iterate: Newton's method breaks down";
  const std::string constant = "refused: a constant polynomial has no isolated root";
  const CapabilityCase cases[] = {
      {"worked example: x^3 - 2x - 5 from 2", "newton_root", R"({"coefficients": [1, 0, -2, -5], "x0": 2})", kRoot,
       0.0},
      {"x^2 - 2 from 1", "newton_root", R"({"coefficients": [1, 0, -2], "x0": 1})", R"([["root",1.4142135623730951]])",
       0.0},
      {"x - 1 from 5: p is exactly 0 after one step", "newton_root", R"({"coefficients": [1, -1], "x0": 5})",
       R"([["root",1.0]])", 0.0},
      {"leading zeros dropped: x - 3", "newton_root", R"({"coefficients": [0, 0, 1, -3], "x0": 0})",
       R"([["root",3.0]])", 0.0},
      {"x^2 - 2 from 0: zero slope", "newton_root", R"({"coefficients": [1, 0, -2], "x0": 0})", breaks_down},
      {"x^2 + 1 from 1 reaches 0 in one step", "newton_root", R"({"coefficients": [1, 0, 1], "x0": 1})", breaks_down},
      {"x^2 from 1 halves forever", "newton_root", R"({"coefficients": [1, 0, 0], "x0": 1})",
       "refused: the iteration did not converge in 200 steps"},
      // Simple roots of relative condition near 30, beyond what a bound of 1000 rounding units allows.
      {"x^3 - 6x^2 + 11x - 6.1 from 0.5", "newton_root", R"({"coefficients": [1, -6, 11, -6.1], "x0": 0.5})",
       R"([["root",1.0543507260764082]])", 0.0},
      // The iterates end cycling between two floats 12 units apart, from rounding in p.
      {"x^3 - 6x^2 + 11x - 6.1 from 2: a cycle about the root", "newton_root",
       R"({"coefficients": [1, -6, 11, -6.1], "x0": 2})", R"([["root",1.8989687421189907]])", 0.0},
      {"the root near 1e-100 of x^2 - 1e100 x + 1", "newton_root",
       R"({"coefficients": [1.0, -1e100, 1.0], "x0": 1.3e-100})", R"([["root",1e-100]])", 0.0},
      // p rounds to exactly 0 at -2.99999998, some way off the double root -3.
      {"-(x + 3)^2 from 2: a zero in floats beside a double root", "newton_root",
       R"({"coefficients": [0, -1, -6, -9], "x0": 2})", ill_conditioned},
      {"(x - 1)^3 from 2", "newton_root", R"({"coefficients": [1, -3, 3, -1], "x0": 2})", ill_conditioned},
      {"a nearly double pair near 3.3e-300", "newton_root",
       R"({"coefficients": [4.9999999999999995e+299, -3.3, 5.444999999999999e-300], "x0": -2.4e-300})",
       ill_conditioned},
      // p(1e-200) is 2.5e-401, below the floats, not 0: each step is judged exactly there.
      {"the root 7.5e-201 of x^2 - 7.5e-201 x", "newton_root", R"({"coefficients": [1.0, -7.5e-201, 0], "x0": 1e-200})",
       R"([["root",7.5e-201]])", 0.0},
      // A zero slope at a point where p vanishes exactly is the root, not a breakdown.
      {"(x - 1)^2 from its double root 1", "newton_root", R"({"coefficients": [1, -2, 1], "x0": 1})", R"([["root",1.0]])",
       0.0},
      // p(0.1) is -1.7e-18 in floats and exactly 0 at the decimals as typed.
      {"(x - 0.1)^2 from its double root 0.1", "newton_root", R"({"coefficients": [1, -0.2, 0.01], "x0": 0.1})",
       R"([["root",0.1]])", 0.0},
      {"x^2 - 2 from 1e200 overflows", "newton_root", R"({"coefficients": [1, 0, -2], "x0": 1e200})",
       "refused: the iteration diverged"},
      {"a root below the floats", "newton_root", R"({"coefficients": [1e300, -1e-300], "x0": 1})", kRootBelowFloats},
      // 1e-310 / 3 is a subnormal float, not 0: answered, as every float the floats hold is.
      {"a subnormal root", "newton_root", R"({"coefficients": [3, -1e-310], "x0": 1})",
       R"([["root",3.333333333333e-311]])", 1e-9},
      {"a root below the floats beside -1", "newton_root", R"({"coefficients": [1e300, 1e300, -1e-300], "x0": 0.5})",
       kRootBelowFloats},
      // The float 1.5e-310 is the root at its decimals: kept, though subnormal.
      {"a subnormal root met exactly", "newton_root", R"({"coefficients": [1, -1.5e-310], "x0": 1})",
       R"([["root",1.5e-310]])", 0.0},
      {"a constant", "newton_root", R"({"coefficients": [5], "x0": 1})", constant},
      {"a constant after leading zeros", "newton_root", R"({"coefficients": [0, 0, 5], "x0": 1})", constant},
      {"an infinite x0", "newton_root", R"({"coefficients": [1, 0, -2], "x0": 1e999})",
       "refused: x0 must contain finite real numbers", 0, false},
      {"the coefficients are read first", "newton_root", R"({"coefficients": [], "x0": 1e999})",
       "refused: coefficients needs at least 1 entries", 0, false},
  };
  run_capability_cases(cases);
}

TEST(SecantRoot, AnswersAndRefusals) {
  const CapabilityCase cases[] = {
      {"worked example: x^3 - 2x - 5 from 2 and 3", "secant_root",
       R"({"coefficients": [1, 0, -2, -5], "x0": 2, "x1": 3})", kRoot, 0.0},
      // The last secant step lands one unit below the rounded square root; both pass the root test.
      {"x^2 - 2 from 1 and 2", "secant_root", R"({"coefficients": [1, 0, -2], "x0": 1, "x1": 2})",
       R"([["root",1.414213562373095]])", 0.0},
      {"both starting values are roots: the second", "secant_root",
       R"({"coefficients": [1, 0, -1], "x0": -1, "x1": 1})", R"([["root",1.0]])", 0.0},
      {"p(-1) = p(1)", "secant_root", R"({"coefficients": [1, 0, -2], "x0": -1, "x1": 1})",
       "refused: p(x0) = p(x1): the secant line is horizontal"},
      // p(0) = -0.2 and p(5) = 15624.8: a later pair of iterates stalls, not the starting points.
      {"x^6 - 0.2 from 0 and 5", "secant_root", R"({"coefficients": [1, 0, 0, 0, 0, 0, -0.2], "x0": 0, "x1": 5})",
       "refused: p has the same value at two successive iterates: the secant line through them is horizontal"},
      {"2 and 2.0 are the same point", "secant_root", R"({"coefficients": [1, 0, -2], "x0": 2, "x1": 2.0})",
       "refused: the two starting points must differ"},
      {"a constant", "secant_root", R"({"coefficients": [0, 0, 5], "x0": 1, "x1": 2})",
       "refused: a constant polynomial has no isolated root"},
      {"x0 before x1", "secant_root", R"({"coefficients": [1, 0, -2], "x0": 1e999, "x1": 1e999})",
       "refused: x0 must contain finite real numbers", 0, false},
      {"an infinite x1", "secant_root", R"({"coefficients": [1, 0, -2], "x0": 1, "x1": -1e999})",
       "refused: x1 must contain finite real numbers", 0, false},
      {"a root below the floats", "secant_root", R"({"coefficients": [1e300, -1e-300], "x0": 1, "x1": 2})",
       kRootBelowFloats},
      {"a subnormal root", "secant_root", R"({"coefficients": [3, -1e-310], "x0": 1, "x1": 2})",
       R"([["root",3.333333333333e-311]])", 1e-9},
      {"x^2 from 1 and 2 does not converge", "secant_root", R"({"coefficients": [1, 0, 0], "x0": 1, "x1": 2})",
       "refused: the iteration did not converge in 200 steps"},
      {"x^3 - 6x^2 + 11x - 6.1 from 0.5 and 0.6", "secant_root",
       R"({"coefficients": [1, -6, 11, -6.1], "x0": 0.5, "x1": 0.6})", R"([["root",1.0543507260764087]])", 0.0},
      // The triple root 1 is met exactly, where p vanishes at the decimals as typed.
      {"(x - 1)^3 from 0 and 2: the exact root", "secant_root", R"({"coefficients": [1, -3, 3, -1], "x0": 0, "x1": 2})",
       R"([["root",1.0]])", 0.0},
      {"(x - 1)^2 from 1 and 2: the double root met exactly", "secant_root",
       R"({"coefficients": [1, -2, 1], "x0": 1, "x1": 2})", R"([["root",1.0]])", 0.0},
      {"the root 7.5e-201 of x^2 - 7.5e-201 x", "secant_root",
       R"({"coefficients": [1.0, -7.5e-201, 0], "x0": 1e-200, "x1": 9e-201})", R"([["root",7.5e-201]])", 0.0},
      {"(x - 1)^3 from 0.9 and 1.1", "secant_root", R"({"coefficients": [1, -3, 3, -1], "x0": 0.9, "x1": 1.1})",
       "refused: the iteration did not reach a simple, well-conditioned root"},
  };
  run_capability_cases(cases);
}

TEST(BisectionRoot, AnswersAndRefusals) {
  const std::string ill = "refused: the root is too ill-conditioned (a multiple or nearly multiple root)";
  const std::string unordered = "refused: the interval must have a < b";
  const CapabilityCase cases[] = {
      // One unit in the last place below the rounded square root of 2: the last midpoint rounds
      // down.
      {"worked example: x^2 - 2 on [1, 2]", "bisection_root", R"({"coefficients": [1, 0, -2], "a": 1, "b": 2})",
       R"([["root",1.414213562373095]])", 0.0},
      {"x^3 - x - 2 on [1, 2]", "bisection_root", R"({"coefficients": [1, 0, -1, -2], "a": 1, "b": 2})",
       R"([["root",1.5213797068045676]])", 0.0},
      {"x^2 - 2 on [-2, 0]", "bisection_root", R"({"coefficients": [1, 0, -2], "a": -2, "b": 0})",
       R"([["root",-1.414213562373095]])", 0.0},
      {"2x - 1 on [0, 1]: the first midpoint is the root", "bisection_root",
       R"({"coefficients": [2.0, -1.0], "a": 0, "b": 1})", R"([["root",0.5]])", 0.0},
      {"a very wide interval", "bisection_root", R"({"coefficients": [1, 0, -2], "a": 1, "b": 1e300})",
       R"([["root",1.414213562373095]])", 0.0},
      // Both ends near the largest float: their sum overflows, their halves do not.
      {"a bracket at the top of the float range", "bisection_root",
       R"({"coefficients": [0.25, -2.5e307], "a": 9e307, "b": 1.7e308})", R"([["root",1e+308]])", 0.0},
      // The size of the terms at the root, 1e-300 (1e300)^2 + 1e300, is formed without overflowing.
      {"a root at 1e300", "bisection_root", R"({"coefficients": [1e-300, 0, -1e300], "a": 1, "b": 1e301})",
       R"([["root",1e+300]])", 0.0},
      {"x^2 - 2 on [2, 3]: no sign change", "bisection_root", R"({"coefficients": [1, 0, -2], "a": 2, "b": 3})",
       "refused: p(a) and p(b) must have opposite signs"},
      {"x^3 - x on [-2, 2]: three roots", "bisection_root", R"({"coefficients": [1, 0, -1, 0], "a": -2, "b": 2})",
       "refused: the interval must contain exactly one root"},
      {"a = b", "bisection_root", R"({"coefficients": [5], "a": 2, "b": 2})", unordered},
      {"a > b", "bisection_root", R"({"coefficients": [1, 0, -2], "a": 2, "b": 1})", unordered},
      {"a constant", "bisection_root", R"({"coefficients": [0, 0, 5], "a": 0, "b": 1})",
       "refused: a constant polynomial has no isolated root"},
      {"x - 1 on [1, 2]", "bisection_root", R"({"coefficients": [1, -1], "a": 1, "b": 2})",
       "refused: an end of the interval is itself a root: give an interval with the root strictly inside"},
      // p(1) is exactly 1e-300 and only the floats cancel it to 0; the root lies at 1 - 1e-300.
      {"1e-300 x^2 + x - 1 on [0, 1]: the end is no root", "bisection_root",
       R"({"coefficients": [1e-300, 1, -1], "a": 0, "b": 1})", R"([["root",1.0]])", 0.0},
      {"(x - 1)^3 on [0, 2]: a triple root hit exactly", "bisection_root",
       R"({"coefficients": [1, -3, 3, -1], "a": 0, "b": 2})", R"([["root",1.0]])", 0.0},
      {"(x - 1)^3 on [0, 2.5]: a triple root after halving", "bisection_root",
       R"({"coefficients": [1, -3, 3, -1], "a": 0, "b": 2.5})", ill},
      {"(x - 1)(x - 2)(x - 3) on [1.5, 2.5]", "bisection_root", R"({"coefficients": [1, -6, 11, -6], "a": 1.5, "b": 2.5})",
       R"([["root",2.0]])", 0.0},
      {"(x - 1)(x - 2)(x - 3) on [0.5, 1.5]", "bisection_root", R"({"coefficients": [1, -6, 11, -6], "a": 0.5, "b": 1.5})",
       R"([["root",1.0]])", 0.0},
      {"x^3 - 6x^2 + 11x - 6.1 on [1.5, 2.5]", "bisection_root",
       R"({"coefficients": [1, -6, 11, -6.1], "a": 1.5, "b": 2.5})", R"([["root",1.8989687421189894]])", 0.0},
      // Beyond the rounding bound (a forward error bound of 1.8e-11), the exact count proves the
      // root within 1e-12: 4.90000000000007 for 4.9.
      {"a root among others close by, proved by the exact count", "bisection_root",
       R"({"coefficients": [1, -20.6, 160.93, -583.5, 944.91, -502.74], "a": 4.1, "b": 5})",
       R"([["root",4.90000000000007]])", 0.0},
      {"a root below the floats", "bisection_root", R"({"coefficients": [1e300, -1e-300], "a": -1, "b": 1})",
       kRootBelowFloats},
      {"a subnormal root", "bisection_root", R"({"coefficients": [3, -1e-310], "a": -1, "b": 2})",
       R"([["root",3.333333333333e-311]])", 1e-9},
      // p at both ends lies below the floats (-1.25e-401 at 5e-201): the signs are judged exactly.
      {"the root 7.5e-201 of x^2 - 7.5e-201 x", "bisection_root",
       R"({"coefficients": [1.0, -7.5e-201, 0], "a": 5e-201, "b": 1e-200})", R"([["root",7.5e-201]])", 0.0},
      // At the smallest floats 0.432 x underflows to 0, which is no root.
      {"the root 0 of 2x^5 - 5.6x^4 + 5.76x^3 - 2.592x^2 + 0.432x", "bisection_root",
       R"({"coefficients": [2, -5.6, 5.76, -2.592, 0.432, 0], "a": -0.05, "b": 1e-8})", R"([["root",0.0]])", 0.0},
      {"an infinite a", "bisection_root", R"({"coefficients": [1, 0, -2], "a": -1e999, "b": 2})",
       "refused: a must contain finite real numbers", 0, false},
      {"an infinite b", "bisection_root", R"({"coefficients": [1, 0, -2], "a": 1, "b": 1e999})",
       "refused: b must contain finite real numbers", 0, false},
  };
  run_capability_cases(cases);
}

// Roots far below 1e-154, where p and its terms leave the floats near the root, and a root that
// is itself subnormal: every method answers the root to its own digits from starts on its scale.
struct TinyRoot {
  const char* name;
  py::InputVector coefficients;
  double root;
};

const TinyRoot kTinyRoots[] = {
    {"x^2 - 7.5e-201 x", {1, -7.5e-201, 0}, 7.5e-201},
    {"x^2 (x - 3e-250)", {1, -3e-250, 0, 0}, 3e-250},
    {"x^4 (x + 2.5e-300)", {1, 2.5e-300, 0, 0, 0, 0}, -2.5e-300},
    {"x^2 - 1e-320: a subnormal coefficient", {1, 0, -1e-320}, 1e-160},
    {"2x^2 - 3e-160 x", {2, -3e-160, 0}, 1.5e-160},
    {"x (x - 1e-310): a subnormal root", {1, -1e-310, 0}, 1e-310},
    {"x^3 (x + 4e-320)", {1, 4e-320, 0, 0, 0}, -4e-320},
};

TEST(RootFinders, TinyRootsFromStartsOnTheirScale) {
  for (const TinyRoot& t : kTinyRoots) {
    const double r = t.root;
    const double low = r < 0 ? 1.5 * r : 0.5 * r, high = r < 0 ? 0.5 * r : 1.5 * r;
    const std::pair<std::string_view, pack::InputMap> requests[] = {
        {"newton_root", {{"coefficients", t.coefficients}, {"x0", 1.3 * r}}},
        {"newton_root", {{"coefficients", t.coefficients}, {"x0", 2 * r}}},
        {"secant_root", {{"coefficients", t.coefficients}, {"x0", 1.6 * r}, {"x1", 1.3 * r}}},
        {"bisection_root", {{"coefficients", t.coefficients}, {"a", low}, {"b", high}}},
    };
    for (const auto& [key, inputs] : requests) {
      const std::string where = std::string(t.name) + ", " + std::string(key);
      const pack::NativeResult result = la_dispatch(key, inputs);
      const auto* solved = std::get_if<pack::Solved>(&result);
      if (solved == nullptr) {
        const auto* refused = std::get_if<pack::Refused>(&result);
        ADD_FAILURE() << where << ": " << (refused != nullptr ? refused->message : "no answer");
        continue;
      }
      EXPECT_EQ(solved->residual, 0.0) << where;
      const double root = std::strtod(std::string(solved->outputs.at(0).second.number_text()).c_str(), nullptr);
      EXPECT_LE(std::fabs(root - r), 1e-12 * std::fabs(r)) << where << ": " << root;
    }
  }
}

// Roots at the bottom of the subnormals, on both sides of half the least subnormal (2^-1075, about
// 2.4703e-324): a root whose nearest float is 5e-324 is answered with it, one whose nearest float is
// 0 is refused with its size, by each root finder.
TEST(RootFinders, RootsAboutHalfTheLeastSubnormal) {
  // 1e10 x - r 1e10: a typed coefficient near 5e-324 would be the least subnormal itself, read as
  // 5e-324, so the root is set by one at 1e-314, where the subnormals keep its digits.
  const struct {
    const char* name;
    const char* coefficients;
    const char* expected;
  } cases[] = {
      {"2.47e-324", "[1e10, -2.47e-314]",
       "refused: with these inputs, root comes out at about 1e-324, smaller than the smallest number this program "
       "can represent (about 5e-324): it is effectively zero"},
      {"2.5e-324", "[1e10, -2.5e-314]", R"([["root",5e-324]])"},
      {"4.9e-324", "[1e10, -4.9e-314]", R"([["root",5e-324]])"},
      {"5e-324", "[1e10, -5e-314]", R"([["root",5e-324]])"},
  };
  for (const auto& c : cases) {
    const std::string coefficients = std::string(R"({"coefficients": )") + c.coefficients;
    const CapabilityCase requests[] = {
        {c.name, "newton_root", coefficients + R"(, "x0": 1})", c.expected, 0.0},
        {c.name, "secant_root", coefficients + R"(, "x0": 0, "x1": 1})", c.expected, 0.0},
        {c.name, "bisection_root", coefficients + R"(, "a": -1, "b": 1})", c.expected, 0.0},
    };
    run_capability_cases(requests);
  }
}

// Textbook polynomials with their real roots as the nearest floats (known exactly, or from 40-digit
// arithmetic), each through the three root finders from a grid of starts and brackets: an answer is
// within 1e-12 of a root (inside the bracket for bisection); a refusal of a polynomial whose roots
// are all simple is one of the methods' own failures (a flat step, no convergence, no usable
// bracket), never a verdict on the root; a multiple root is refused at least once.
struct Textbook {
  const char* name;
  py::InputVector coefficients;
  std::vector<double> roots;
  bool all_simple = true;
};

const Textbook kTextbook[] = {
    {"(x - 1)(x - 2)(x - 3)", {1, -6, 11, -6}, {1, 2, 3}},
    {"x^3 - 6x^2 + 11x - 6.1", {1, -6, 11, -6.1}, {1.0543507260764085, 1.8989687421189891, 3.0466805318046024}},
    {"(x - 0.5)(x + 1.5)", {1, 1, -0.75}, {-1.5, 0.5}},
    {"(x - 1.5)(x - 2.5)", {1, -4, 3.75}, {1.5, 2.5}},
    {"2 (x - 0.25)(x + 4)", {2, 7.5, -2}, {-4, 0.25}},
    {"(x - 1)(x - 2)(x - 3)(x - 4)", {1, -10, 35, -50, 24}, {1, 2, 3, 4}},
    {"(x - 0.1)(x - 0.2)(x - 0.3)", {1, -0.6, 0.11, -0.006}, {0.1, 0.2, 0.3}},
    {"(x + 2)(x + 0.75)(x - 0.5)(x - 1.25)(x - 3)", {1, -2, -5.6875, 7.15625, 3.65625, -2.8125},
     {-2, -0.75, 0.5, 1.25, 3}},
    {"(x - 10)(x - 0.01)", {1, -10.01, 0.1}, {0.01, 10}},
    {"x^3 - 2x - 5", {1, 0, -2, -5}, {2.0945514815423265}},
    {"x^2 - 2", {1, 0, -2}, {-1.4142135623730951, 1.4142135623730951}},
    {"x^3 - x - 2", {1, 0, -1, -2}, {1.5213797068045676}},
    {"(x - 1)^3", {1, -3, 3, -1}, {1}, false},
    {"(x - 2)^2 (x + 1)", {1, -3, 0, 4}, {-1, 2}, false},
    {"(x - 4.7)^2", {1, -9.4, 22.09}, {4.7}, false},
};

// The method's own failures, which say nothing about the root.
bool method_failure(std::string_view message) {
  for (std::string_view m : {"p'(x) = 0 at an iterate: Newton's method breaks down",
                             "p(x0) = p(x1): the secant line is horizontal",
                             "p has the same value at two successive iterates: the secant line through them is horizontal",
                             "the iteration diverged",
                             "the iteration did not converge in 200 steps", "p(a) and p(b) must have opposite signs",
                             "the interval must contain exactly one root",
                             "an end of the interval is itself a root: give an interval with the root strictly inside"})
    if (message == m) return true;
  return false;
}

TEST(RootFinders, TextbookPolynomialsFromEveryStart) {
  for (const Textbook& t : kTextbook) {
    int verdicts = 0;
    for (int k = 0; k < 32; ++k) {
      const double s = -6.1 + 0.4 * k;
      const std::pair<std::string_view, pack::InputMap> requests[] = {
          {"newton_root", {{"coefficients", t.coefficients}, {"x0", s}}},
          {"secant_root", {{"coefficients", t.coefficients}, {"x0", s}, {"x1", s + 0.3}}},
          {"bisection_root", {{"coefficients", t.coefficients}, {"a", s}, {"b", s + 0.9}}},
          {"bisection_root", {{"coefficients", t.coefficients}, {"a", s}, {"b", s + 2.3}}},
      };
      for (const auto& [key, inputs] : requests) {
        const std::string where = std::string(t.name) + ", " + std::string(key) + " from " + std::to_string(s);
        const pack::NativeResult result = la_dispatch(key, inputs);
        if (const auto* refused = std::get_if<pack::Refused>(&result)) {
          if (!method_failure(refused->message)) {
            ++verdicts;
            EXPECT_FALSE(t.all_simple) << where << ": " << refused->message;
          }
          continue;
        }
        const auto* solved = std::get_if<pack::Solved>(&result);
        ASSERT_NE(solved, nullptr) << where;
        EXPECT_EQ(solved->residual, 0.0) << where;
        const double root = std::strtod(std::string(solved->outputs.at(0).second.number_text()).c_str(), nullptr);
        bool right = false;
        for (double r : t.roots) right = right || std::fabs(root - r) <= 1e-12 * std::fabs(r);
        EXPECT_TRUE(right) << where << ": " << root;
        if (key == "bisection_root") {
          EXPECT_GE(root, std::get<double>(inputs.at("a"))) << where;
          EXPECT_LE(root, std::get<double>(inputs.at("b"))) << where;
        }
      }
    }
    if (!t.all_simple) {
      EXPECT_GT(verdicts, 0) << t.name << ": the multiple root is never refused";
    }
  }
}

}  // namespace
}  // namespace root_finding_dispatch_test
}  // namespace qv::la::test
