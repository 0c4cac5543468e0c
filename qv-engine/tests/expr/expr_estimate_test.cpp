// The estimators: orders of magnitude and signs where the double value overflows, whether they
// can be trusted, the log1p search and the sums of terms at a changed symbol.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "expr_test_support.hpp"

namespace qv::expr {
namespace expr_estimate_test {
namespace {

using testing::tree_of;

// Expected orders use it negated: the log10 of an exact zero is minus infinity, which is a real
// answer and differs from nullopt, where no order can be given.
constexpr double kInf = std::numeric_limits<double>::infinity();
// exp(1000) is about 1.97 times 10^434, past the double limit of about 1.8 times 10^308, so this
// order can only come from the exponent and not from the evaluated number.
constexpr double kExp1000Order = 434.29448190325184;  // 1000 / ln 10

// Nodes used in several cases.
#define TEN_TO(n) R"({"^": [{"n": 10}, {"n": )" #n R"(}]})"
// The argument has to be a string literal or a macro that yields one, because the text is joined
// from adjacent literals at compile time. That also lets the macros nest, as in
// NEGATED(EXP_OF(...)).
#define NEGATED(node) R"({"*": [{"n": -1}, )" node R"(]})"
#define EXP_OF(node) R"({"f": "exp", "a": [)" node R"(]})"

// The three expectations are independent of each other: -2 to the power 2.5 has the order 2.5 *
// 0.30103 = 0.75257 and is reliable, yet has no sign because its value is not real.
struct EstimateCase {
  const char* name;
  const char* json;
  std::optional<double> order;
  // Either 1 or -1 where a sign is expected. None is expected for zero, for the constant 3 + 4i,
  // or where overflowing terms cancel.
  std::optional<double> sign;
  // An order can be present and still be unreliable. In exp_of_cancelling_argument the exponent
  // comes out as 1000, but rounding at the size of 1e20 is about 1e20 * 2^-52 = 22204, far more
  // than the 1000 that is left.
  bool magnitude_reliable;
};

// Orders of factors add up: 10^400 * 1e-10 * -2 gives 400 - 10 + 0.30103 = 390.30103 with sign -1.
// The limit for sums is strict: 400 against 383 is exactly 17 apart and stays undecided, while 400
// against 382.5 is decided. A sum that fits a double needs no dominant term, so 3 - 5 gives log10
// of 2 and sign -1.
const EstimateCase kEstimateCases[] = {
    // Plain finite values.
    {"number", R"({"n": -1000})", 3, -1, true},
    {"zero", R"({"n": 0})", -kInf, std::nullopt, true},
    {"complex_value", R"({"c": [3, 4]})", 0.69897000433601886, std::nullopt, true},
    {"not_a_number", R"({"q": [0, 0]})", std::nullopt, std::nullopt, false},
    {"failing_node", R"({"s": "z"})", std::nullopt, std::nullopt, false},
    // Beyond the double range.
    {"exp_1000", EXP_OF(R"({"n": 1000})"), kExp1000Order, 1, true},
    {"negated_exp_1000", NEGATED(EXP_OF(R"({"n": 1000})")), kExp1000Order, -1, true},
    {"exp_of_complex", EXP_OF(R"({"c": [1000, 1]})"), std::nullopt, 1, false},
    {"exp_of_cancelling_argument", EXP_OF(R"({"+": [{"n": 1e20}, {"n": -1e20}, {"n": 1000}]})"), kExp1000Order, 1,
     false},
    {"power_400", TEN_TO(400), 400, 1, true},
    {"power_of_complex_exponent", R"({"^": [{"n": 10}, {"c": [400, 1]}]})", std::nullopt, 1, false},
    {"power_uncertain_exponent", R"({"^": [{"n": 10}, {"+": [{"n": 1e20}, {"n": -1e20}, {"n": 400}]}]})", 400, 1,
     false},
    {"product_of_orders", R"({"*": [)" TEN_TO(400) R"(, {"n": 1e-10}, {"n": -2}]})", 390.30102999566398, -1, true},
    {"product_factor_without_order", R"({"*": [)" TEN_TO(400) R"(, {"q": [0, 0]}]})", std::nullopt, std::nullopt,
     false},
    {"product_empty", R"({"*": []})", 0, 1, true},
    // Sums: one term more than 17 orders above the rest decides.
    {"sum_dominant_term", R"({"+": [)" TEN_TO(400) R"(, {"n": 1}]})", 400, 1, true},
    {"sum_dominant_negative_term", R"({"+": [{"n": 1}, )" NEGATED(TEN_TO(400)) R"(]})", 400, -1, true},
    {"sum_cancelling_terms", R"({"+": [)" TEN_TO(400) R"(, )" NEGATED(TEN_TO(400)) R"(]})", std::nullopt,
     std::nullopt, false},
    {"sum_seventeen_orders_apart", R"({"+": [)" TEN_TO(400) R"(, )" TEN_TO(383) R"(]})", std::nullopt, std::nullopt,
     false},
    {"sum_more_than_seventeen_apart", R"({"+": [)" TEN_TO(400) R"(, )" TEN_TO(382.5) R"(]})", 400, 1, true},
    {"sum_term_without_order", R"({"+": [)" TEN_TO(400) R"(, {"q": [0, 0]}]})", std::nullopt, std::nullopt, false},
    {"sum_single_term", R"({"+": [)" TEN_TO(400) R"(]})", 400, 1, true},
    {"sum_empty", R"({"+": []})", -kInf, std::nullopt, true},
    {"sum_finite_value", R"({"+": [{"n": 3}, {"n": -5}]})", 0.3010299956639812, -1, true},
    // Signs of powers of a negative base.
    {"negative_cubed", R"({"^": [{"n": -2}, {"n": 3}]})", 0.90308998699194354, -1, true},
    {"negative_to_fourth", R"({"^": [{"n": -2}, {"n": 4}]})", 1.2041199826559248, 1, true},
    {"negative_to_two_and_a_half", R"({"^": [{"n": -2}, {"n": 2.5}]})", 0.75257498915995302, std::nullopt, true},
    {"huge_odd_power_of_negative", R"({"^": [{"n": -10}, {"n": 401}]})", 401, -1, true},
};

TEST(ExprEstimate, OrderSignAndReliability) {
  const EvalEnv env;
  for (const EstimateCase& c : kEstimateCases) {
    SCOPED_TRACE(c.name);
    ExprTree tree = tree_of(c.json);
    std::optional<double> order = expr_log10_magnitude(tree, env);
    // Has to stop the test on a mismatch, since the next check dereferences the order whenever one
    // is expected.
    ASSERT_EQ(order.has_value(), c.order.has_value()) << order.value_or(0);
    if (c.order) {
      EXPECT_TRUE(testing::close_to(*order, *c.order, 1e-15)) << *order << " vs " << *c.order;
    }
    // Compares optionals, so an expected nullopt matches only a missing sign and never a 0.
    EXPECT_EQ(expr_sign(tree, env), c.sign);
    EXPECT_EQ(expr_magnitude_reliable(tree, env), c.magnitude_reliable);
  }
}

// Unlike expr_log10_magnitude, which finds an order for exp(1000), expr_log10_abs gives nothing
// once the value itself overflows.
TEST(ExprEstimate, Log10AbsAndValueReliable) {
  // With x = 0.1, x - x is 0 but keeps a positive error bound. It therefore has the same log10 as
  // the literal 0, minus infinity, and only the literal counts as reliable.
  const EvalEnv env = {{"x", 0.1}};
  const struct {
    const char* name;
    const char* json;
    std::optional<double> log10_abs;
    bool value_reliable;
  } cases[] = {
      {"modulus", R"({"c": [3, 4]})", 0.69897000433601886, true},
      {"exact_zero", R"({"n": 0})", -kInf, true},
      {"cancelled_zero", R"({"+": [{"s": "x"}, {"*": [{"n": -1}, {"s": "x"}]}]})", -kInf, false},
      {"overflow", EXP_OF(R"({"n": 1000})"), std::nullopt, false},
      {"error", R"({"f": "atan", "a": [{"c": [1, 1]}]})", std::nullopt, false},
      {"infinite_bound", R"({"^": [{"n": 0}, {"n": -1}]})", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExprTree tree = tree_of(c.json);
    EXPECT_EQ(expr_log10_abs(tree, env), c.log10_abs);
    EXPECT_EQ(expr_value_reliable(tree, env), c.value_reliable);
  }
}

// The search takes no environment, so it depends on the shape of the tree alone and the unbound x
// does no harm. log and expm1 must not count as log1p.
TEST(ExprEstimate, ContainsLog1p) {
  const struct {
    const char* name;
    const char* json;
    bool found;
  } cases[] = {
      {"direct", R"({"f": "log1p", "a": [{"s": "x"}]})", true},
      {"in_exponent", R"({"^": [{"n": 2}, {"f": "log1p", "a": [{"s": "x"}]}]})", true},
      {"in_call_argument", R"({"f": "exp", "a": [{"*": [{"n": 2}, {"f": "log1p", "a": [{"n": 1}]}]}]})", true},
      {"in_sum", R"({"+": [{"n": 1}, {"f": "log1p", "a": [{"n": 1}]}]})", true},
      {"log_only", R"({"+": [{"f": "log", "a": [{"s": "x"}]}, {"f": "expm1", "a": [{"n": 1}]}]})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expr_contains_log1p(tree_of(c.json)), c.found);
  }
}

TEST(ExprEstimate, SumAt) {
  const EvalEnv env = {{"x", 1.0}, {"y", 100.0}};
  const std::vector<ExprTree> terms = {tree_of(R"({"s": "x"})"), tree_of(R"({"*": [{"n": 2}, {"s": "y"}]})")};
  // The terms are x and 2y. With y replaced by 3 the sum is 1 + 2 * 3 = 7, where the stored y =
  // 100 would give 201.
  std::optional<ExprSumAt> replaced = expr_sum_at(terms, env, "y", 3.0);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->sum, 7.0);
  EXPECT_GT(replaced->bound, 0.0);
  // The replacement must stay inside the call, so the caller's environment still holds the old
  // value.
  EXPECT_EQ(env.at("y"), 100.0);
  // Here x is missing from the environment and is supplied by the call: -2 + 2 * 0.5 = -1.
  std::optional<ExprSumAt> added = expr_sum_at(terms, {{"y", 0.5}}, "x", -2.0);
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(added->sum, -1.0);
  EXPECT_EQ(expr_sum_at({}, env, "x", 1.0)->sum, 0.0);

  const struct {
    const char* name;
    const char* json;
  } refused[] = {
      {"missing_symbol", R"({"s": "z"})"},
      {"complex_term", R"({"c": [1, 1]})"},
      {"infinite_term", R"({"q": [1, 0]})"},
      {"nan_term", R"({"q": [0, 0]})"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    // The first term is valid, so a refusal shows that one bad term is enough to lose the whole
    // sum.
    const std::vector<ExprTree> with_bad = {terms[0], tree_of(c.json)};
    EXPECT_FALSE(expr_sum_at(with_bad, env, "x", 1.0).has_value());
  }
}

}  // namespace
}  // namespace expr_estimate_test
}  // namespace qv::expr
