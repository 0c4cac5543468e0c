// The bounded evaluator: values as the plain evaluator gives them, and bounds that stay finite at
// zero factors and singular derivatives, infinite where a negative power may meet a zero base.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "expr_test_support.hpp"
#include "libm/libm.hpp"

namespace qv::expr {
namespace expr_bounded_test {
namespace {

using testing::tree_of;

constexpr double kEps = 0x1p-52;
constexpr double kInf = std::numeric_limits<double>::infinity();

ExprBounded bounded(const char* json, const EvalEnv& env) {
  ExprResult<ExprBounded> value = expr_eval_bounded(tree_of(json), env);
  EXPECT_TRUE(value.has_value()) << json << ": " << value.error();
  return value.value_or(ExprBounded{NAN, NAN, NAN});
}

// x - x with x = 0.1: an exact 0 whose bound is not 0.
constexpr const char* kCancelled = R"({"+": [{"s": "x"}, {"*": [{"n": -1}, {"s": "x"}]}]})";

TEST(ExprEvalBounded, ExactBounds) {
  const EvalEnv env = {{"x", 0.1}};
  const double cancelled = bounded(kCancelled, env).bound;
  ASSERT_GT(cancelled, 0.0);
  const struct {
    const char* name;
    const char* json;
    double re;
    double bound;
  } cases[] = {
      {"number", R"({"n": -3})", -3, 3 * kEps},
      {"complex_constant", R"({"c": [3, 4]})", 3, 5 * kEps},
      {"sum_empty", R"({"+": []})", 0, 0},
      {"product_empty", R"({"*": []})", 1, kEps},
      {"sum", R"({"+": [{"n": 1}, {"n": 2}]})", 3, 6 * kEps},
      // The zero factor's bound is scaled by the other moduli, the others add relative bounds.
      {"product_with_zero_factor",
       R"({"*": [{"+": [{"s": "x"}, {"*": [{"n": -1}, {"s": "x"}]}]}, {"n": 7}]})", 0, 7 * cancelled},
      {"product_with_two_zero_factors", R"({"*": [{"n": 0}, {"n": 0}, {"n": 5}]})", 0, 0},
      {"negative_power_of_exact_zero", R"({"^": [{"n": 0}, {"n": -1}]})", kInf, kInf},
      {"negative_power_of_uncertain_zero",
       R"({"^": [{"+": [{"s": "x"}, {"*": [{"n": -1}, {"s": "x"}]}]}, {"n": -2}]})", kInf, kInf},
      {"positive_power_of_uncertain_zero",
       R"({"^": [{"+": [{"s": "x"}, {"*": [{"n": -1}, {"s": "x"}]}]}, {"n": 2}]})", 0, cancelled * cancelled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExprBounded value = bounded(c.json, env);
    EXPECT_EQ(value.re, c.re);
    EXPECT_EQ(value.bound, c.bound);
  }
}

// At singular derivatives (asin at 1, W at -1/e) the bound falls back to the square-root growth
// of the function instead of dividing by a vanishing slope.
TEST(ExprEvalBounded, SingularDerivativesStayFinite) {
  const EvalEnv env;
  const struct {
    const char* name;
    const char* json;
    double re;
    double largest_bound;
  } cases[] = {
      {"asin_at_one", R"({"f": "asin", "a": [{"n": 1}]})", 1.5707963267948966, 3e-8},
      {"acos_at_minus_one", R"({"f": "acos", "a": [{"n": -1}]})", 3.141592653589793, 3e-8},
      {"lambert_w_at_branch_point", R"({"f": "LambertW", "a": [{"n": -0.36787944117144233}]})", -1, 3e-8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExprBounded value = bounded(c.json, env);
    EXPECT_NEAR(value.re, c.re, 1e-12);
    EXPECT_GT(value.bound, 0.0);
    EXPECT_LT(value.bound, c.largest_bound);
  }
}

TEST(ExprEvalBounded, ValuesAndErrorsFollowThePlainEvaluator) {
  const EvalEnv env = {{"x", 2.0}};
  // A call takes its value from the plain evaluator, cube-root rule included.
  ExprBounded root = bounded(R"({"f": "Abs", "a": [{"^": [{"n": 8}, {"q": [1, 3]}]}]})", env);
  EXPECT_EQ(root.re, 2.0);
  ExprBounded sinh = bounded(R"({"f": "sinh", "a": [{"c": [1, 5]}]})", env);
  EXPECT_NEAR(sinh.im, -1.4796974784869428, 1e-15);
  EXPECT_EQ(expr_eval_bounded(tree_of(R"({"+": [{"n": 1}, {"s": "y"}]})"), env).error(), "no value for y");
  EXPECT_EQ(expr_eval_bounded(tree_of(R"({"f": "atan", "a": [{"c": [0, 1]}]})"), env).error(), "complex atan");
}

// Near a pole of tanh (z = i pi/2) its derivative is huge; a bound of the argument's bound alone
// would claim full precision there.
TEST(ExprEvalBounded, ComplexTanhNearPoleIsNotTrusted) {
  const EvalEnv env;
  ExprBounded near_pole = bounded(R"({"f": "tanh", "a": [{"c": [0, 1.5707963]}]})", env);
  double size = libm::libm_hypot(near_pole.re, near_pole.im);
  EXPECT_GT(size, 1e7);
  EXPECT_GT(near_pole.bound / size, 1e-9);
  ExprBounded real = bounded(R"({"f": "tanh", "a": [{"n": 0.5}]})", env);
  EXPECT_LT(real.bound, 1e-15);
}

}  // namespace
}  // namespace expr_bounded_test
}  // namespace qv::expr
