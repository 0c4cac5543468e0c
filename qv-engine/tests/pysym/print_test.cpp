// The printer: numbers, the printing order of sums, products as fractions, powers and roots.
#include <gtest/gtest.h>

#include <optional>

#include "py/arith.hpp"
#include "pysym_test_support.hpp"

namespace qv::pysym {
namespace print_test {
namespace {

using namespace test;

// Compares the printed text of expressions with literals, then checks the degree that orders the
// terms of a sum, and last the nesting limit that keeps printing within the stack. The first two
// tests build expressions directly, while the last one grows a runtime value through the
// operators, because the limit is enforced where a result becomes a value.
const Expr x = sym("x"), y = sym("y"), z = sym("z");

TEST(PysymPrint, Texts) {
  struct Case {
    const char* name;
    Expr e;
    std::string want;
  };
  // Terms of a sum print by falling degree: x**2 (2), then y and 3*x (1 each, in their canonical
  // order), then the constant. sin(x) has degree 0 but still comes before the number. In a
  // product, negative powers and the denominator of the coefficient go below the line, so -3/4 *
  // x**2 prints as -3*x**2/4.
  const Case cases[] = {
      {"6/3 is stored as 2", num(6, 3), "2"},
      {"-1/2", num(-1, 2), "-1/2"},
      {"zero", num(0), "0"},
      {"constants", add({Expr::pi(), Expr::e()}), "pi + E"},
      {"the canonical sum 1 + y + 3*x + x**2", add({num(1), y, mul({num(3), x}), pow(x, num(2))}), "x**2 + y + 3*x + 1"},
      {"1 + x + sin(x) + x**2", add({num(1), x, fn(FuncKind::Sin, x), pow(x, num(2))}), "x**2 + x + sin(x) + 1"},
      {"x + y", add({x, y}), "x + y"},
      {"x**2 - 2*x + 1", add({pow(x, num(2)), mul({num(-2), x}), num(1)}), "x**2 - 2*x + 1"},
      {"-x + 1", add({pysym_neg(x), num(1)}), "-x + 1"},
      {"-x**2 + 1", add({pysym_neg(pow(x, num(2))), num(1)}), "-x**2 + 1"},
      {"x - 1/2", add({x, num(-1, 2)}), "x - 1/2"},
      {"-1/x", mul({num(-1), pow(x, num(-1))}), "-1/x"},
      {"x/2", mul({num(1, 2), x}), "x/2"},
      {"1/(2*x)", mul({num(1, 2), pow(x, num(-1))}), "1/(2*x)"},
      {"x/(x + 1)", mul({x, pow(add({x, num(1)}), num(-1))}), "x/(x + 1)"},
      {"2/sqrt(x)", mul({num(2), pow(x, num(-1, 2))}), "2/sqrt(x)"},
      {"-3*x**2/4", mul({num(-3, 4), pow(x, num(2))}), "-3*x**2/4"},
      {"2*x/(y*z)", mul({num(2), x, pow(y, num(-1)), pow(z, num(-1))}), "2*x/(y*z)"},
      {"x*(x + 1)", mul({x, add({x, num(1)})}), "x*(x + 1)"},
      {"sqrt(x)", pow(x, num(1, 2)), "sqrt(x)"},
      {"sqrt(x + 1)", pow(add({x, num(1)}), num(1, 2)), "sqrt(x + 1)"},
      {"1/sqrt(x)", pow(x, num(-1, 2)), "1/sqrt(x)"},
      {"x**-2 alone", pow(x, num(-2)), "x**(-2)"},
      {"1/(x + 1)", pow(add({x, num(1)}), num(-1)), "1/(x + 1)"},
      {"(-1)**x", pow(num(-1), x), "(-1)**x"},
      {"(1/2)**x", pow(num(1, 2), x), "(1/2)**x"},
      {"x**(3/2)", pow(x, num(3, 2)), "x**(3/2)"},
      {"2**(1/3)", pow(num(2), num(1, 3)), "2**(1/3)"},
      {"sin(x)**2", pow(fn(FuncKind::Sin, x), num(2)), "sin(x)**2"},
      {"(x + 1)**3", pow(add({x, num(1)}), num(3)), "(x + 1)**3"},
      {"2**x", pow(num(2), x), "2**x"},
      {"x**y", pow(x, y), "x**y"},
      {"x**(y + 1)", pow(x, add({y, num(1)})), "x**(y + 1)"},
      {"x**(2*y)", pow(x, mul({num(2), y})), "x**(2*y)"},
      {"x**(sin(y))", pow(x, fn(FuncKind::Sin, y)), "x**(sin(y))"},
      {"x**pi", pow(x, Expr::pi()), "x**pi"},
      {"x*y + x**2 keeps the canonical order at equal degree", add({mul({x, y}), pow(x, num(2))}), "x*y + x**2"},
      {"x**3 + x*y", add({pow(x, num(3)), mul({x, y})}), "x**3 + x*y"},
      {"a product printed inside a sum", add({mul({num(1, 2), x}), num(-1)}), "x/2 - 1"},
      {"complex infinity and nan", add({x, Expr::complex_infinity()}), "zoo"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.e), c.want) << c.name;
}

TEST(PysymPrint, TermDegree) {
  // The exponents of the symbols are added up: 1/2 + 1 = 3/2 here, and 1 + 2 = 3 in the next line,
  // where the factor 5 adds nothing. A function and a power of a sum count as 0, whatever is
  // inside them.
  EXPECT_TRUE(pysym_term_degree(mul({pow(x, num(1, 2)), y})) == Rational::from_small_canonical(3, 2));
  EXPECT_TRUE(pysym_term_degree(mul({num(5), x, pow(y, num(2))})) == Rational(3));
  EXPECT_TRUE(pysym_term_degree(fn(FuncKind::Sin, x)) == Rational(0));
  EXPECT_TRUE(pysym_term_degree(pow(add({x, num(1)}), num(2))) == Rational(0));
}

// No runtime value holds an expression deeper than the printer can walk: the operation that would
// build one fails with the runtime's recursion error, and the deepest allowed prints. A hundred
// thousand levels overflowed the printer's stack.
TEST(PysymPrint, ValuesNestedBeyondTheLimitAreRefused) {
  const py::PyError too_deep = py::nesting_error();
  py::Value v = symbol_value("x");
  const py::Value one = py::Value::int64(1);
  std::optional<py::PyError> error;
  int steps = 0;
  // At two levels a step the limit is met well before this bound, which only ends the loop if no
  // error ever comes.
  for (; steps < 2 * static_cast<int>(kMaxExprDepth) && !error; ++steps) {
    // The inner sum is dereferenced unchecked because it still fits: from depth kMaxExprDepth - 1
    // the sum reaches the limit exactly, and the quotient is the one to pass it.
    auto next = py::py_truediv(one, *py::py_add(v, one));  // 1/(v + 1): two levels more
    if (next) {
      // v moves on only after a success, so when the loop stops it holds the deepest value that
      // was accepted.
      v = std::move(*next);
    } else {
      error = next.error();
    }
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, too_deep);
  const Expr& deepest = expr_of(v);
  EXPECT_EQ(deepest.depth(), kMaxExprDepth - 1);
  EXPECT_TRUE(text(deepest).starts_with("1/(1/(1/("));
  EXPECT_TRUE(py::py_neg(v));  // -v is one level more, the deepest allowed
  // func_node builds the two extra levels without complaint; pysym_result is where the depth, now
  // kMaxExprDepth + 1, is refused.
  EXPECT_EQ(pysym_result(Expr::func_node(FuncKind::Sin, Expr::func_node(FuncKind::Sin, deepest))).error(), too_deep);
  EXPECT_TRUE(pysym_result(deepest));
}

}  // namespace
}  // namespace print_test
}  // namespace qv::pysym
