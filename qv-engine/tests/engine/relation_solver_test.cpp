// The relation solver over the small relations of relation_solver_pack.json (each built to reach one
// path of the solver), and the residual test and sign conditions it admits candidates by.
#include "engine/relation_solver.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "fixture_pack.hpp"
#include "libm/libm.hpp"

namespace qv::engine {
namespace relation_solver_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The fixture is read once, on the first call, and lives until the program ends, so the pointers
// relation_named gives out stay valid. If it does not load, the pack is empty and each lookup
// gives null.
const pack::Pack& solver_pack() {
  static const pack::Pack pack = load_fixture_pack("relation_solver_pack.json");
  return pack;
}

// Gives the first relation with this key, or null if there is none; callers must check before use.
const pack::Relation* relation_named(std::string_view key) {
  for (const pack::Relation& relation : solver_pack().relations) {
    if (relation.key == key) return &relation;
  }
  return nullptr;
}

// An expected value: x within `tolerance`, its error bound within [error_min, error_max].
struct ValueWithin {
  // The defaults are strict about the value and loose about its bound: a tolerance of 0 asks for
  // exactly `x`, while an error bound from 0 to infinity is accepted. So ValueWithin{1e-310}
  // demands that very subnormal and says nothing more of its error.
  double x = 0.0;
  double tolerance = 0.0;
  double error_min = 0.0;
  double error_max = kInf;
};

// The alternative held by `expected` decides the check: a ValueWithin means the solver must
// answer, a RelationFailure that it must refuse with the same kind of failure and the same
// payload.
struct SolverCase {
  const char* name;
  const char* key;
  expr::EvalEnv env;
  std::variant<ValueWithin, RelationFailure> expected;
};

// Payload orders are compared to 1e-9: they come from logarithms.
void expect_same_failure(const RelationFailure& actual, const RelationFailure& expected) {
  // Must stop here on a mismatch, because std::get<Failure> below would throw for another
  // alternative.
  ASSERT_EQ(actual.index(), expected.index());
  std::visit(
      [&](const auto& want) {
        using Failure = std::decay_t<decltype(want)>;
        const Failure& got = std::get<Failure>(actual);
        EXPECT_EQ(got.symbol, want.symbol);
        // The failure types carry different fields. Each `requires` asks whether this one has the
        // field, so the visitor compiles for all of them and compares just what is there. A
        // failure type with a new field name needs its own branch, or that field goes unchecked.
        if constexpr (requires { want.values; }) {
          EXPECT_EQ(got.values, want.values);
        }
        if constexpr (requires { want.value; }) {
          EXPECT_EQ(got.value, want.value);
        }
        if constexpr (requires { want.order; }) {
          EXPECT_NEAR(got.order, want.order, 1e-9);
        }
        if constexpr (requires { want.sign; }) {
          EXPECT_EQ(got.sign, want.sign);
        }
      },
      expected);
}

// A double ends near 1.8e308, so a value of order 400 can't be held and the solver has to report
// its order instead.
constexpr double kOverflowInput = 921.0340371976183;  // 400 ln 10: exp of it has the order 400
constexpr double kBelowOne = 0.9999999999999998;       // 1 - 2^-52: 1 minus it is swamped by its bound

TEST(RelationSolveFor, Cases) {
  // Orders are decimal exponents: the "tiny" row expects -800 / ln 10, about -347.4, well below
  // the smallest subnormal near 4.9e-324. Rows come in pairs that differ in one condition, such as
  // a sign or a distance: the same underflow is a refusal for a positive target and a plain 0 when
  // any sign will do. When changing one row, look at its partner too.
  const SolverCase cases[] = {
      {"input signs come first, the first symbol deciding", "no_forms", {{"x", -2}, {"z", -3}},
       RelationInputSign{-2, "x"}},
      {"no forms entry for the target", "no_forms", {{"x", 2}}, RelationNoRealValue{"y"}},
      {"an empty forms entry", "empty_forms", {}, RelationNoRealValue{"y"}},
      {"two roots both admitted", "roots", {{"x", 4}}, RelationSeveralValues{"y", {2, -2}}},
      {"square roots of a negative value are complex", "roots", {{"x", -4}}, RelationNoRealValue{"y"}},
      {"a positive target keeps the positive root", "positive_root", {{"x", 4}}, ValueWithin{2, 0, 0, 1e-14}},
      {"every real root of the wrong sign", "negative_root", {{"x", 4}}, RelationTargetSign{"y", {-2}}},
      {"candidates 1e-6 apart are one solution", "near_twins", {{"z", 1.0000005}}, ValueWithin{1, 0, 0, 1e-15}},
      {"candidates 1e-5 apart are two", "near_twins", {{"z", 1.00001}}, RelationSeveralValues{"y", {1, 1.00001}}},
      {"an overflowing value", "growth", {{"x", kOverflowInput}}, RelationOutOfRange{400, "y"}},
      {"an overflowing value of the wrong sign", "growth_negative", {{"x", kOverflowInput}},
       RelationOutOfRangeSign{-1, 400, "y"}},
      {"an overflowing value without a sign", "growth_rooted", {{"x", 1611.8}}, RelationUnreliable{"y"}},
      {"a subnormal value is answered", "subnormal", {{"x", 1e-10}}, ValueWithin{1e-310}},
      {"an exact zero with no digit left", "cancel", {{"a", 1}, {"b", 1}}, RelationUnreliable{"y"}},
      {"no value and no trustworthy magnitude", "lost_log", {{"a", 1}, {"b", 1}}, RelationUnreliable{"y"}},
      {"an underflow to zero for a positive target", "tiny", {{"x", 400}},
       RelationOutOfRange{-800 / 2.302585092994046, "y"}},
      {"an underflow to zero for any sign is 0", "tiny_any", {{"x", 400}}, ValueWithin{0, 0, 0, 0}},
      {"a zero alt under a form that underflows", "zero_alt", {{"x", 1000}, {"z", 710}, {"a", 1}, {"b", 1}},
       RelationOutOfRange{-1290 / 2.302585092994046, "y"}},
      {"a zero alt under a form of ordinary order", "zero_alt", {{"x", 1000}, {"z", 1900}, {"a", 1}, {"b", 1}},
       RelationUnreliable{"y"}},
      {"the alt stands in for an infinite form", "alt", {{"x", 4}, {"z", 0}}, ValueWithin{3, 0}},
      {"a finite form is used before its alt", "alt", {{"x", 4}, {"z", 2}}, ValueWithin{2, 0}},
      {"a form that errs is skipped with its alt", "form_error", {}, RelationNoRealValue{"y"}},
      {"the first finite variant after the alt", "variant_fallback", {{"x", 4}, {"z", 0}}, ValueWithin{5, 0}},
      {"the sharpest variant is chosen", "sharpest", {}, ValueWithin{3, 0, 0, 1e-15}},
      {"a blunt form keeps its bound", "blunt", {}, ValueWithin{3, 0, 1e-6, 1e-5}},
      {"a variant with a trustworthy magnitude replaces the choice", "reliable_magnitude",
       {{"x", 1}, {"z", kBelowOne}}, ValueWithin{0, 0, 0, 0}},
      {"Newton steps refine a rough form", "newton", {{"x", 2}}, ValueWithin{1.4142135623730951, 3e-16, 0, 1e-15}},
      {"a Newton step too long is not taken", "newton_far", {{"x", 2}}, RelationNoRealValue{"y"}},
      {"a value its bound swamps is 0, not positive", "swamped", {{"x", 1}, {"z", kBelowOne}},
       RelationTargetSign{"y", {0}}},
      {"a value its bound swamps is 0", "swamped_any", {{"x", 1}, {"z", kBelowOne}},
       ValueWithin{0, 0, 1e-16, 1e-14}},
      {"no certain digit of a single value gives 0", "guarded", {}, ValueWithin{0, 0, 5, 1e6}},
      {"no certain digit of a positive value", "guarded_positive", {}, RelationTargetSign{"y", {0}}},
  };
  for (const SolverCase& c : cases) {
    SCOPED_TRACE(c.name);
    const pack::Relation* relation = relation_named(c.key);
    // A misspelled key or a fixture that did not load ends the test here instead of dereferencing
    // null.
    ASSERT_NE(relation, nullptr) << c.key;
    const std::expected<RelationValue, RelationFailure> result = relation_solve_for(*relation, "y", c.env);
    if (const auto* want = std::get_if<ValueWithin>(&c.expected)) {
      ASSERT_TRUE(result.has_value()) << "failure " << result.error().index();
      EXPECT_NEAR(result->x, want->x, want->tolerance);
      // The lower limit matters as much as the upper one: "a blunt form keeps its bound" needs an
      // error of at least 1e-6, so a solver that reported too small a bound would fail.
      EXPECT_GE(result->error, want->error_min);
      EXPECT_LE(result->error, want->error_max);
    } else {
      ASSERT_FALSE(result.has_value()) << "value " << result->x;
      expect_same_failure(result.error(), std::get<RelationFailure>(c.expected));
    }
  }
}

// A relation with the given residual terms and bounded terms, for the residual test alone.
pack::Relation residual_relation(std::vector<expr::ExprTree> terms, std::vector<expr::ExprTree> bounded = {}) {
  // Only the two term lists are filled, and the other fields keep their defaults, so such a
  // relation suits the residual check but not the solver.
  pack::Relation relation;
  relation.residual_terms = std::move(terms);
  relation.residual_bounded = std::move(bounded);
  return relation;
}

// A residual is a sum of terms, so a difference is written with a factor of -1: {x, minus(y)}
// stands for x - y.
expr::ExprTree minus(expr::ExprTree tree) { return expr::expr_product({expr::expr_number(-1), std::move(tree)}); }

TEST(RelationResidualCheck, Cases) {
  using expr::expr_symbol;
  struct ResidualCase {
    const char* name;
    pack::Relation relation;
    expr::EvalEnv env;
    std::optional<double> r;  // none: the check gives none
    // Set where the scale is zero: then both `r` and `u` must be exactly 0, not the NaN of 0 / 0.
    bool u_zero = false;
  };
  // The residual is the size of the sum over a scale. For x = 3 and y = 1 the sum is 2 and the
  // scale |3| + |-1| = 4, so r = 0.5. A bounded term replaces the scale if it is larger and is not
  // added to it: z = -40 gives 2 / 40 = 0.05, while z = 1 leaves 0.5. A term or bounded term that
  // is infinite or has no value leaves no residual at all.
  const ResidualCase cases[] = {
      {"an exact solution", residual_relation({expr_symbol("x"), minus(expr_symbol("y"))}), {{"x", 2}, {"y", 2}}, 0.0},
      {"relative to the terms' size", residual_relation({expr_symbol("x"), minus(expr_symbol("y"))}),
       {{"x", 3}, {"y", 1}}, 0.5},
      {"a larger bounded term sets the scale",
       residual_relation({expr_symbol("x"), minus(expr_symbol("y"))}, {expr_symbol("z")}),
       {{"x", 3}, {"y", 1}, {"z", -40}}, 0.05},
      {"a smaller bounded term does not", residual_relation({expr_symbol("x"), minus(expr_symbol("y"))}, {expr_symbol("z")}),
       {{"x", 3}, {"y", 1}, {"z", 1}}, 0.5},
      {"a complex residual counts by its modulus",
       residual_relation({expr::expr_power(expr::expr_number(-1), expr::expr_number(0.5))}), {}, 1.0},
      {"terms of size zero", residual_relation({expr_symbol("x")}), {{"x", 0}}, 0.0, true},
      {"no terms at all", residual_relation({}), {}, 0.0, true},
      {"a term without a value", residual_relation({expr_symbol("x"), expr_symbol("w")}), {{"x", 1}}, std::nullopt},
      {"an infinite term", residual_relation({expr_symbol("x")}), {{"x", kInf}}, std::nullopt},
      {"an infinite bounded term", residual_relation({expr_symbol("x")}, {expr_symbol("z")}),
       {{"x", 1}, {"z", kInf}}, std::nullopt},
      {"a bounded term without a value", residual_relation({expr_symbol("x")}, {expr_symbol("w")}), {{"x", 1}},
       std::nullopt},
  };
  for (const ResidualCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RelationResidual> residual = relation_residual_check(c.relation, c.env);
    ASSERT_EQ(residual.has_value(), c.r.has_value());
    if (!residual) continue;
    EXPECT_NEAR(residual->r, *c.r, 1e-15);
    // Elsewhere `u` must be positive but below 1e-15, on the level of double rounding; a zero
    // there would claim an evaluation without error.
    if (c.u_zero) {
      EXPECT_EQ(residual->u, 0.0);
    } else {
      EXPECT_GT(residual->u, 0.0);
      EXPECT_LT(residual->u, 1e-15);
    }
  }
}

// A residual passes if it is at most 1e-9 or at most four times its bound, both limits inclusive:
// with a bound of 1e-3, 4e-3 passes and 5e-3 does not. NaN in either field overrules both, so {0,
// NaN} fails although 0 is under the floor.
TEST(RelationResidualPasses, Cases) {
  struct PassCase {
    const char* name;
    RelationResidual residual;
    bool passes;
  };
  const PassCase cases[] = {
      {"zero", {0, 0}, true},
      {"exactly the absolute floor", {1e-9, 0}, true},
      {"just above the floor", {std::nextafter(1e-9, 1.0), 0}, false},
      {"within four rounding bounds", {4e-3, 1e-3}, true},
      {"beyond four rounding bounds", {5e-3, 1e-3}, false},
      {"an infinite bound admits any finite residual", {0.5, kInf}, true},
      // Mended: a NaN fails even where the other comparison alone would pass.
      {"a NaN residual", {kNaN, kInf}, false},
      {"a NaN bound under a tiny residual", {0, kNaN}, false},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(relation_residual_passes(c.residual), c.passes);
  }
}

// NaN separates the two conditions: "positive" behaves like value > 0 and refuses it,
// "nonnegative" like !(value < 0) and admits it. Rewriting the second as value >= 0 would change
// that row. The other texts tried, "any", "negative" and the empty one, set no condition, so
// "negative" admits 5.
TEST(RelationSignAdmits, Cases) {
  struct SignCase {
    const char* sign;
    double value;
    bool admits;
  };
  const SignCase cases[] = {
      {"positive", 1e-300, true}, {"positive", 0.0, false},     {"positive", -1, false},
      {"positive", kNaN, false},  {"nonnegative", 0.0, true},   {"nonnegative", -0.0, true},
      {"nonnegative", -1e-300, false}, {"nonnegative", kNaN, true}, {"any", -kInf, true},
      {"negative", 5, true},      {"", kNaN, true},
  };
  for (const SignCase& c : cases) {
    SCOPED_TRACE(std::string(c.sign) + " " + std::to_string(c.value));
    EXPECT_EQ(relation_sign_admits(c.sign, c.value), c.admits);
  }
}

}  // namespace
}  // namespace relation_solver_test
}  // namespace qv::engine
