// The plain complex evaluator: node rules, the complex power, every function (the hyperbolic ones
// with a true complex argument), evaluation errors, and hand-built trees with short lists.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "expr_test_support.hpp"

namespace qv::expr {
namespace expr_eval_test {
namespace {

using testing::close_to;
using testing::tree_of;

// Overflow and division by zero are values here and not errors: 1/0, 10^400 and exp(1000) are all
// expected to evaluate to this.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Expected for 0 to the power i, and for the real product 1e308 * 10 * 0, which overflows to
// infinity before it meets the zero. NaN never equals itself, so these cases rely on close_to
// matching NaN with NaN; a plain == would fail them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The double nearest to pi. Halving or quartering it is exact in binary, so kPi / 4 can serve as
// an expected value with tolerance 0.
constexpr double kPi = 3.141592653589793;

// A case either states a value through re, im and tolerance, or a failure through error; the
// numbers of a failing case are placeholders that the test does not read.
struct EvalCase {
  const char* name;
  const char* json;
  double re;
  double im;
  // Zero pins the cube-root rule: 64 to the quotient 1/3 must be exactly 4, while pow with the
  // double nearest 1/3 gives 3.9999999999999996. The quotient 2/6 is not covered by that rule and
  // is allowed 4e-16.
  double tolerance;   // relative, see close_to; 0 asks for the exact double
  // Must not be null, since the test reads its first character to tell the two kinds of case
  // apart; a case without a failure holds an empty text.
  const char* error;  // non-empty: the evaluation must fail with this text
};

// Expected values are the mathematically correct results (Python's cmath where it applies); the
// complex cases allow a few units of rounding.
const EvalCase kEvalCases[] = {
    // Leaves and the symbol table (x = 2, y = -3).
    {"number", R"({"n": -1.5})", -1.5, 0, 0, ""},
    {"quotient", R"({"q": [1, 4]})", 0.25, 0, 0, ""},
    {"quotient_by_zero_is_a_value", R"({"q": [1, 0]})", kInf, 0, 0, ""},
    {"complex_constant", R"({"c": [1, 2]})", 1, 2, 0, ""},
    {"symbol", R"({"s": "y"})", -3, 0, 0, ""},
    {"missing_symbol", R"({"s": "z"})", 0, 0, 0, "no value for z"},
    // Sums and products.
    {"sum", R"({"+": [{"s": "x"}, {"c": [0.5, 1]}, {"n": 1}]})", 3.5, 1, 0, ""},
    {"sum_empty", R"({"+": []})", 0, 0, 0, ""},
    {"product_empty", R"({"*": []})", 1, 0, 0, ""},
    {"product_complex", R"({"*": [{"c": [1, 2]}, {"c": [3, 4]}]})", -5, 10, 0, ""},
    {"product_real_stays_real", R"({"*": [{"n": 1e308}, {"n": 10}, {"n": 0}]})", kNaN, 0, 0, ""},
    {"first_error_wins", R"({"+": [{"s": "z"}, {"f": "atan", "a": [{"c": [1, 1]}]}]})", 0, 0, 0, "no value for z"},
    // Powers.
    {"cube_root_exact", R"({"^": [{"n": 8}, {"q": [1, 3]}]})", 2, 0, 0, ""},
    {"cube_root_exact_where_pow_is_not", R"({"^": [{"n": 64}, {"q": [1, 3]}]})", 4, 0, 0, ""},
    {"cube_root_reciprocal", R"({"^": [{"n": 8}, {"q": [-1, 3]}]})", 0.5, 0, 0, ""},
    {"cube_root_of_zero_reciprocal", R"({"^": [{"n": 0}, {"q": [-1, 3]}]})", kInf, 0, 0, ""},
    {"cube_root_negative_principal", R"({"^": [{"n": -8}, {"q": [1, 3]}]})", 1, 1.7320508075688772, 1e-15, ""},
    {"two_thirds_not_special", R"({"^": [{"n": 8}, {"q": [2, 6]}]})", 2, 0, 4e-16, ""},
    {"negative_base_integer_exponent", R"({"^": [{"n": -2}, {"n": 3}]})", -8, 0, 0, ""},
    {"negative_base_half", R"({"^": [{"n": -2}, {"n": 0.5}]})", 0, 1.4142135623730951, 1e-15, ""},
    {"zero_to_negative_fraction", R"({"^": [{"n": 0}, {"n": -0.5}]})", kInf, 0, 0, ""},
    {"zero_to_positive_fraction", R"({"^": [{"n": 0}, {"n": 0.5}]})", 0, 0, 0, ""},
    {"zero_to_negative_integer", R"({"^": [{"n": 0}, {"n": -1}]})", kInf, 0, 0, ""},
    {"zero_to_imaginary_positive", R"({"^": [{"n": 0}, {"c": [1, 1]}]})", 0, 0, 0, ""},
    {"zero_to_imaginary", R"({"^": [{"n": 0}, {"c": [0, 1]}]})", kNaN, 0, 0, ""},
    {"complex_base_square", R"({"^": [{"c": [1, 1]}, {"n": 2}]})", 0, 2, 1e-15, ""},
    {"i_to_the_i", R"({"^": [{"c": [0, 1]}, {"c": [0, 1]}]})", 0.20787957635076193, 0, 1e-15, ""},
    {"last_two_of_three", R"({"^": [{"n": 9}, {"n": 2}, {"n": 3}]})", 8, 0, 0, ""},
    {"power_overflow_is_a_value", R"({"^": [{"n": 10}, {"n": 400}]})", kInf, 0, 0, ""},
    // Circular functions; tan is sin / cos also for a real argument.
    {"sin_real", R"({"f": "sin", "a": [{"n": 0.5}]})", 0.479425538604203, 0, 0, ""},
    {"sin_complex", R"({"f": "sin", "a": [{"c": [1, 1]}]})", 1.2984575814159773, 0.6349639147847361, 1e-15, ""},
    {"cos_complex", R"({"f": "cos", "a": [{"c": [1, 1]}]})", 0.8337300251311491, -0.9888977057628651, 1e-15, ""},
    {"tan_real_is_a_quotient", R"({"f": "tan", "a": [{"n": 1}]})", 1.557407724654902, 0, 0, ""},
    {"tan_complex", R"({"f": "tan", "a": [{"c": [1, 1]}]})", 0.2717525853195118, 1.0839233273386946, 1e-15, ""},
    {"asin_real", R"({"f": "asin", "a": [{"n": 0.5}]})", 0.5235987755982989, 0, 0, ""},
    {"asin_beyond_one", R"({"f": "asin", "a": [{"n": 2}]})", kPi / 2, -1.3169578969248166, 1e-15, ""},
    {"acos_real", R"({"f": "acos", "a": [{"n": -1}]})", kPi, 0, 0, ""},
    {"acos_beyond_one", R"({"f": "acos", "a": [{"n": 2}]})", 0, 1.3169578969248166, 1e-15, ""},
    {"atan_real", R"({"f": "atan", "a": [{"n": 1}]})", kPi / 4, 0, 0, ""},
    {"atan_complex", R"({"f": "atan", "a": [{"c": [1, 1]}]})", 0, 0, 0, "complex atan"},
    // Exponentials and logarithms.
    {"exp_real", R"({"f": "exp", "a": [{"n": 1}]})", 2.718281828459045, 0, 0, ""},
    {"exp_overflow_is_a_value", R"({"f": "exp", "a": [{"n": 1000}]})", kInf, 0, 0, ""},
    {"exp_i_pi", R"({"f": "exp", "a": [{"c": [0, 3.141592653589793]}]})", -1, 1.2246467991473532e-16, 1e-15, ""},
    {"expm1_real", R"({"f": "expm1", "a": [{"n": 1e-10}]})", 1.00000000005e-10, 0, 0, ""},
    {"expm1_complex", R"({"f": "expm1", "a": [{"c": [0, 1]}]})", -0.45969769413186023, 0.8414709848078965, 1e-15,
     ""},
    {"log_real", R"({"f": "log", "a": [{"n": 2.718281828459045}]})", 1, 0, 0, ""},
    {"log_negative", R"({"f": "log", "a": [{"n": -1}]})", 0, kPi, 0, ""},
    {"log_zero", R"({"f": "log", "a": [{"n": 0}]})", -kInf, 0, 0, ""},
    {"log_of_overflowing_power", R"({"f": "log", "a": [{"^": [{"n": 10}, {"n": 400}]}]})", 921.0340371976183, 0,
     1e-15, ""},
    {"log_of_power_negative_base", R"({"f": "log", "a": [{"^": [{"n": -2}, {"n": 2}]}]})", 1.3862943611198906, 0,
     1e-15, ""},
    {"log_of_power_error", R"({"f": "log", "a": [{"^": [{"s": "z"}, {"n": 2}]}]})", 0, 0, 0, "no value for z"},
    {"log1p_real", R"({"f": "log1p", "a": [{"n": 1e-10}]})", 9.999999999500001e-11, 0, 0, ""},
    {"log1p_below_minus_one", R"({"f": "log1p", "a": [{"n": -2}]})", 0, kPi, 0, ""},
    {"abs_complex", R"({"f": "Abs", "a": [{"c": [3, 4]}]})", 5, 0, 0, ""},
    // Hyperbolic functions of a complex argument use its imaginary part.
    {"sinh_real", R"({"f": "sinh", "a": [{"n": 1}]})", 1.1752011936438014, 0, 0, ""},
    {"sinh_complex", R"({"f": "sinh", "a": [{"c": [1, 5]}]})", 0.3333601389479928, -1.4796974784869428, 1e-15, ""},
    {"cosh_complex", R"({"f": "cosh", "a": [{"c": [1, 5]}]})", 0.43771362521767454, -1.1269289521981367, 1e-15,
     ""},
    {"tanh_real", R"({"f": "tanh", "a": [{"n": 0.5}]})", 0.46211715726000974, 0, 0, ""},
    {"tanh_complex", R"({"f": "tanh", "a": [{"c": [1, 5]}]})", 1.2407479829240697, -0.18610947764730423, 1e-15,
     ""},
    {"tanh_complex_large", R"({"f": "tanh", "a": [{"c": [30, 1]}]})", 1, 1.5924545408982664e-26, 1e-15, ""},
    {"tanh_complex_large_negative", R"({"f": "tanh", "a": [{"c": [-800, 1]}]})", -1, 0, 0, ""},
    // Lambert W: a rounding-level imaginary part is taken as real.
    {"lambert_w", R"({"f": "LambertW", "a": [{"n": 1}]})", 0.5671432904097838, 0, 1e-16, ""},
    {"lambert_w_lower", R"({"f": "LambertW", "a": [{"n": -0.1}, {"n": -1}]})", -3.577152063957297, 0, 1e-16, ""},
    {"lambert_w_noise_imaginary", R"({"f": "LambertW", "a": [{"c": [1, 1e-13]}]})", 0.5671432904097838, 0, 1e-16,
     ""},
    {"lambert_w_complex", R"({"f": "LambertW", "a": [{"c": [1, 1e-11]}]})", 0, 0, 0, "LambertW of a complex number"},
    {"lambert_w_error_passes_up", R"({"*": [{"n": 2}, {"f": "LambertW", "a": [{"n": -1}]}]})", 0, 0, 0,
     "LambertW below -1/e has no real value"},
};

TEST(ExprEvalComplex, Cases) {
  // z is left out on purpose: the cases that expect "no value for z" depend on it.
  const EvalEnv env = {{"x", 2.0}, {"y", -3.0}};
  for (const EvalCase& c : kEvalCases) {
    SCOPED_TRACE(c.name);
    ExprResult<ExprComplex> value = expr_eval_complex(tree_of(c.json), env);
    if (*c.error != '\0') {
      // The value is streamed only when the assertion fails, which is exactly when there is a
      // value to read. Stopping here also keeps the next line from asking a successful result for
      // its error.
      ASSERT_FALSE(value.has_value()) << value->re << " " << value->im;
      EXPECT_EQ(value.error(), c.error);
      // The numeric checks below would read a value that a failed evaluation does not have.
      continue;
    }
    ASSERT_TRUE(value.has_value()) << value.error();
    // Real and imaginary parts are checked apart, so a wrong branch cannot hide behind a correct
    // modulus: asin(2) must have the imaginary part -1.31696 and acos(2) the part +1.31696, which
    // cancel in asin + acos = pi / 2.
    EXPECT_TRUE(close_to(value->re, c.re, c.tolerance)) << value->re << " vs " << c.re;
    EXPECT_TRUE(close_to(value->im, c.im, c.tolerance)) << value->im << " vs " << c.im;
  }
}

// Trees built by hand can hold what the reader refuses; the evaluators must not read past them.
TEST(ExprEvalComplex, ShortListsBuiltByHand) {
  // expr_call accepts an empty argument list without complaint, whereas the reader refuses one, so
  // the evaluators need their own length check.
  ExprTree bare_call = expr_call(ExprFunc::Sin, {});
  // The lower branch has its own function kind, but its error text still says LambertW.
  ExprTree bare_lambert = expr_call(ExprFunc::LambertWm1, {});
  // Filled in member by member because expr_power takes both a base and an exponent and so cannot
  // leave one out.
  ExprTree short_power;
  short_power.kind = ExprKind::Power;
  short_power.children.push_back(expr_number(2));
  // The log of a power looks at the power's children itself, so the length check is needed on that
  // route as well as in the evaluation of a plain power.
  ExprTree log_of_short_power = expr_call(ExprFunc::Log, {short_power});
  const struct {
    const char* name;
    // Points at the local trees above, which outlive the table; no tree is copied.
    const ExprTree* tree;
    const char* error;
  } cases[] = {
      {"call_without_arguments", &bare_call, "bad sin arguments"},
      {"lambert_without_arguments", &bare_lambert, "bad LambertW arguments"},
      {"power_with_one_child", &short_power, "bad power"},
      {"log_of_short_power", &log_of_short_power, "bad power"},
  };
  // Empty, which is enough because none of these trees holds a symbol: the failures can come only
  // from their shape.
  const EvalEnv env;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expr_eval_complex(*c.tree, env).error(), c.error);
    // The bounded evaluator must fail with the same text as the plain one, not merely fail.
    EXPECT_EQ(expr_eval_bounded(*c.tree, env).error(), c.error);
    // The estimators have no error channel. A malformed tree shows up as a missing order, a
    // missing sign and an unreliable magnitude.
    EXPECT_FALSE(expr_log10_magnitude(*c.tree, env).has_value());
    EXPECT_FALSE(expr_sign(*c.tree, env).has_value());
    EXPECT_FALSE(expr_magnitude_reliable(*c.tree, env));
  }
}

}  // namespace
}  // namespace expr_eval_test
}  // namespace qv::expr
