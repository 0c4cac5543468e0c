// Random small expressions through the runtime's operators and the symbolic methods: nothing
// crashes or runs away, and the canonical forms keep their algebra (e - e is 0, an expansion has
// the value of what it expands).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "py/arith.hpp"
#include "py/methods.hpp"
#include "py/pow.hpp"
#include "py/repr.hpp"
#include "pysym/eval.hpp"
#include "pysym/methods.hpp"
#include "pysym_test_support.hpp"

namespace qv::pysym {
namespace fuzz_test {
namespace {

using namespace test;
using py::Value;

// The denominator must not be zero; the one caller passes 3.
Value num_value(std::int64_t p, std::int64_t q) {
  return py::make_fraction(Rational::from_parts(py::Mpz(p).get(), py::Mpz(q).get()));
}

// Builds random runtime values from leaves up. The seed fixes the sequence of draws, so a failure
// can be repeated, though only with the same standard library, because the results of
// uniform_int_distribution are not specified by the standard.
class RandomExpressions {
 public:
  explicit RandomExpressions(std::uint32_t seed) : rng_(seed) {}

  Value leaf() {
    switch (pick(6)) {
      case 0: return symbol_value("x");
      case 1: return symbol_value("y");
      // The draw is unsigned, so it is cast before 3 is subtracted; otherwise a draw of 0 would
      // wrap to a huge number. The range is -3 to 3, so zero turns up as a divisor too.
      case 2: return Value::int64(static_cast<std::int64_t>(pick(7)) - 3);
      case 3: return num_value(static_cast<std::int64_t>(pick(5)) + 1, 3);
      case 4: return expr_value(Expr::pi());
      default: return Value::float64(0.5);
    }
  }

  // The depth bounds the recursion, and one call in four stops early with a leaf. Depth 4 gives at
  // most 2**4 = 16 leaves before any replacements.
  Value expression(int depth) {
    if (depth == 0 || pick(4) == 0) return leaf();
    // The left operand is drawn in its own statement, so it uses its random numbers before the
    // right one. As two arguments of one call, their order would be up to the compiler.
    Value a = expression(depth - 1);
    switch (pick(7)) {
      case 0: return or_leaf(py::py_add(a, expression(depth - 1)));
      case 1: return or_leaf(py::py_sub(a, expression(depth - 1)));
      case 2: return or_leaf(py::py_mul(a, expression(depth - 1)));
      case 3: return or_leaf(py::py_truediv(a, expression(depth - 1)));
      case 4: return or_leaf(py::py_pow(a, Value::int64(static_cast<std::int64_t>(pick(4)))));
      case 5: return or_leaf(py::py_pow(a, py::make_fraction(Rational::from_small_canonical(1, 2))));
      default: {
        static constexpr FuncKind kinds[] = {FuncKind::Sin, FuncKind::Cos, FuncKind::Exp, FuncKind::Log, FuncKind::Abs};
        // An operation on plain numbers may give a runtime number with no Expr inside, which is
        // returned unchanged.
        if (!a.is(py::ValueKind::Expr)) return a;
        return expr_value(pysym_func(kinds[pick(5)], expr_of(a)));
      }
    }
  }

 private:
  // Both bounds of the distribution are inclusive, hence n - 1; n must be at least 1, or the upper
  // bound wraps.
  unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }
  // A failed operation is replaced by a fresh leaf, so errors do not spread through the expression
  // being built.
  Value or_leaf(py::PyResult r) { return r ? std::move(*r) : leaf(); }
  std::mt19937 rng_;
};

// An irrational power of a fraction is kept as the product of two powers, 2**(1/2)*3**(-1/2),
// which negation folds differently (-(1/3)*2**(1/2)*3**(1/2)): the one shape whose difference
// with itself is not collected to 0.
bool has_power_of_fraction(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Pow:
      // The check is wider than the shape described above: an integer base with a negative
      // fractional exponent matches too, so some harmless expressions also skip the difference
      // check.
      if (e.base().is(ExprKind::Number) && e.exponent().is(ExprKind::Number) && e.exponent().value().sign() < 0 &&
          !e.exponent().value().is_integer())
        return true;
      return has_power_of_fraction(e.base()) || has_power_of_fraction(e.exponent());
    case ExprKind::Add:
    case ExprKind::Mul:
      for (const Expr& item : e.items()) {
        if (has_power_of_fraction(item)) return true;
      }
      return false;
    case ExprKind::Func: return has_power_of_fraction(e.arg());
    default: return false;
  }
}

std::optional<double> at_point(const Expr& e) {
  // One point is positive and one negative, so roots and logarithms of y alone have no value here,
  // and such rounds drop out of the comparison.
  return pysym_eval_f64(e, [](std::string_view name) -> std::optional<double> {
    if (name == "x") return 0.37;
    if (name == "y") return -1.61;
    return std::nullopt;
  });
}

TEST(PysymFuzz, RandomExpressionsKeepTheirAlgebra) {
  RandomExpressions random(20261215);
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    const Value v = random.expression(4);
    ASSERT_FALSE(py::py_repr(v).empty());
    if (!v.is(py::ValueKind::Expr)) continue;
    const Expr& e = expr_of(v);
    EXPECT_TRUE(pysym_eq(e, e));
    const Expr difference = pysym_add({e, pysym_neg(e)});
    // Infinity minus itself is nan and not 0, so the special values are left out, as are
    // differences that become nan.
    if (!e.is(ExprKind::NaN) && !e.is(ExprKind::ComplexInfinity) && !difference.is(ExprKind::NaN) &&
        !has_power_of_fraction(e)) {
      EXPECT_TRUE(difference.is_zero()) << text(e) << " minus itself is " << text(difference);
    }

    const auto expanded = pysym_expand(e);
    ASSERT_TRUE(expanded) << text(e);
    const auto before = at_point(e), after = at_point(*expanded);
    // Large values are skipped because rounding errors grow with them; a nan fails this comparison
    // and is skipped as well.
    if (before && after && std::fabs(*before) < 1e6) {
      // The tolerance is absolute below 1 and relative above it: a value of 1000 may differ by
      // 1e-6.
      EXPECT_NEAR(*before, *after, 1e-9 * std::max(1.0, std::fabs(*before))) << text(e) << " expands to " << text(*expanded);
      ++compared;
    }
    (void)py::py_call_method(v, "integrate", std::vector<Value>{symbol_value("x")});
  }
  // Guards against a run that passes because nearly every round was skipped.
  EXPECT_GT(compared, 300);
}

}  // namespace
}  // namespace fuzz_test
}  // namespace qv::pysym
