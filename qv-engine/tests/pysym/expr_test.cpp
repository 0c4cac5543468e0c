// The canonical order, structural equality, splitting off the coefficient and the free symbols.
#include <gtest/gtest.h>

#include <optional>

#include "pysym_test_support.hpp"

namespace qv::pysym {
namespace expr_test {
namespace {

using namespace test;

TEST(PysymExpr, CanonicalOrder) {
  struct Case {
    const char* name;
    Expr a, b;
    int want;
  };
  // The rows fix the order of the kinds and then the order within a kind. Sums are compared item
  // by item, so 1 against 2 settles the case before y and x are looked at, and when one sum runs
  // out first the shorter is less. Functions follow the order of their kinds and not their names,
  // which puts Sin before Cos.
  const Case cases[] = {
      {"a number before a symbol", num(1, 2), sym("a"), -1},
      {"pi before E", Expr::pi(), Expr::e(), -1},
      {"two NaNs are equal", Expr::nan(), Expr::nan(), 0},
      {"numbers by value", num(2), num(1, 3), 1},
      {"x before x1", sym("x"), sym("x1"), -1},
      {"b after a", sym("b"), sym("a"), 1},
      {"upper case before lower case", sym("Z"), sym("a"), -1},
      {"a prefix sum is less", Expr::add_node({num(1), sym("x")}), Expr::add_node({num(1), sym("x"), sym("y")}), -1},
      {"the first elements decide", Expr::add_node({num(1), sym("y")}), Expr::add_node({num(2), sym("x")}), -1},
      {"a symbol before a sum", sym("z"), Expr::add_node({num(1), sym("a")}), -1},
      {"powers by base, then exponent", Expr::pow_node(sym("x"), num(2)), Expr::pow_node(sym("x"), num(3)), -1},
      {"functions by kind", Expr::func_node(FuncKind::Cos, sym("x")), Expr::func_node(FuncKind::Sin, sym("x")), 1},
      {"complex infinity before NaN", Expr::complex_infinity(), Expr::nan(), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pysym_cmp(c.a, c.b), c.want) << c.name;
    // Sorting needs an antisymmetric comparison, so the swapped operands must give the opposite
    // sign. The result is expected to be exactly -1, 0 or 1, not just a value of the right sign.
    EXPECT_EQ(pysym_cmp(c.b, c.a), -c.want) << c.name << " (swapped)";
    EXPECT_EQ(pysym_eq(c.a, c.b), c.want == 0) << c.name;
  }
}

TEST(PysymExpr, SplitCoefficient) {
  struct Case {
    const char* name;
    Expr e;
    Expr coefficient, rest;
  };
  // Coefficient times rest gives back the expression. A bare number is all coefficient with a rest
  // of 1, and a sum is not searched for a common factor, so x + 1 has coefficient 1.
  const Case cases[] = {
      {"3*x*y", mul({num(3), sym("x"), sym("y")}), num(3), mul({sym("x"), sym("y")})},
      {"3*x", mul({num(3), sym("x")}), num(3), sym("x")},
      {"x", sym("x"), num(1), sym("x")},
      {"5", num(5), num(5), num(1)},
      {"-x", pysym_neg(sym("x")), num(-1), sym("x")},
      {"x + 1", add({sym("x"), num(1)}), num(1), add({sym("x"), num(1)})},
  };
  for (const Case& c : cases) {
    auto [coefficient, rest] = pysym_split_coeff(c.e);
    EXPECT_TRUE(coefficient == c.coefficient.value()) << c.name;
    EXPECT_TRUE(pysym_eq(rest, c.rest)) << c.name << ": " << text(rest);
  }
}

TEST(PysymExpr, FreeSymbolsInOrderOfFirstAppearance) {
  std::vector<std::string> names;
  // Appearance is counted in canonical order, not in the order of the call. The call mentions y
  // first, but the lone x sorts before the product, so x is listed first, and its second
  // occurrence adds nothing.
  pysym_free_symbols(add({mul({sym("y"), fn(FuncKind::Sin, sym("x"))}), sym("x")}), names);
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
  // Names left from the previous call would hide the result of the next one, so the list is
  // emptied first.
  names.clear();
  pysym_free_symbols(mul({Expr::pi(), Expr::e()}), names);
  EXPECT_TRUE(names.empty());
  // pi and E are constants and not symbols, so they do not make an expression variable; a symbol
  // in an exponent does.
  EXPECT_TRUE(pysym_is_constant(mul({num(2), Expr::pi()})));
  EXPECT_FALSE(pysym_is_constant(pow(num(2), sym("t"))));
}

TEST(PysymExpr, CloningSharesTheNode) {
  Expr deep = sym("x");
  for (int i = 0; i < 50; ++i) deep = Expr::func_node(FuncKind::Sin, deep);
  const Expr copy = pysym_clone(deep);
  // Identity is checked apart from equality, since a deep copy would pass the second check and
  // fail this one.
  EXPECT_TRUE(copy.same_node(deep));
  EXPECT_TRUE(pysym_eq(copy, deep));
}

// A chain of 300000 nested nodes is freed without a recursion per level (one per level overflowed
// the stack), and a node still held elsewhere outlives the chain that held it.
TEST(PysymExpr, DeepChainsAreFreedWithoutRecursion) {
  std::optional<Expr> middle;
  {
    // The inner scope ends the life of the outermost handle. At that point the upper 150000 levels
    // are released, while middle still holds the lower ones.
    Expr deep = sym("x");
    for (int i = 0; i < 300'000; ++i) {
      deep = Expr::func_node(FuncKind::Sin, deep);
      // After step 149999 there are 150000 sin nodes over x, which makes 150001 levels.
      if (i == 149'999) middle = deep;
    }
    EXPECT_EQ(deep.depth(), 300'001u);
  }
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->depth(), 150'001u);
  Expr inner = *middle;
  // Peeling 149990 of the 150000 sin nodes leaves ten over x, short enough to print and 11 levels
  // deep.
  for (int i = 0; i < 149'990; ++i) inner = inner.arg();
  EXPECT_EQ(text(inner), "sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(x))))))))))");
  // Dropping middle frees the long chain above inner, which has to keep its own levels alive.
  middle.reset();
  EXPECT_EQ(inner.depth(), 11u);
}

TEST(PysymExpr, DepthCountsLevelsOfNodes) {
  const Expr x = sym("x");
  EXPECT_EQ(x.depth(), 1u);
  EXPECT_EQ(num(3).depth(), 1u);
  EXPECT_EQ(add({x, num(1)}).depth(), 2u);
  EXPECT_EQ(pow(add({x, num(1)}), num(2)).depth(), 3u);
  // A leaf counts as 1 and a node as one more than its deepest child: x, the power, sin and the
  // product make 4.
  EXPECT_EQ(mul({num(2), fn(FuncKind::Sin, pow(x, num(3)))}).depth(), 4u);
}

}  // namespace
}  // namespace expr_test
}  // namespace qv::pysym
