// The fifteen functions: exact values at multiples of pi/6 and pi/4, the inverse and hyperbolic
// values, parity by a leading minus sign, exp and log, Abs, and the special values.
#include <gtest/gtest.h>

#include "pysym_test_support.hpp"

namespace qv::pysym {
namespace functions_test {
namespace {

using namespace test;

const Expr x = sym("x"), y = sym("y"), pi = Expr::pi();
// Builds p/q times pi through the canonical product, so the functions get the same argument form
// that ordinary arithmetic gives them.
Expr pi_times(std::int64_t p, std::int64_t q) { return mul({num(p, q), pi}); }

TEST(PysymFunctions, ExactValues) {
  struct Case {
    const char* name;
    Expr got;
    std::string want;
  };
  // Arguments are reduced to a base angle and a sign: 7*pi/6 is pi + pi/6, so its sine is -1/2.
  // Odd functions move a leading minus outside, the even ones cos, sec, cosh and Abs drop it, and
  // exp and acos are neither, so their argument stays. Poles give zoo. Abs disappears only over an
  // even power: x**2 and x**-2 come out bare, x**3 does not, and even Abs(pi) is kept. asin(1/2)
  // stays although sin(pi/6) is known, so the inverse values do not mirror the forward ones.
  const Case cases[] = {
      {"sin(pi)", fn(FuncKind::Sin, pi), "0"},
      {"sin(pi/6)", fn(FuncKind::Sin, pi_times(1, 6)), "1/2"},
      {"sin(7*pi/6)", fn(FuncKind::Sin, pi_times(7, 6)), "-1/2"},
      {"sin(-pi/2)", fn(FuncKind::Sin, pi_times(-1, 2)), "-1"},
      {"cos(pi/3)", fn(FuncKind::Cos, pi_times(1, 3)), "1/2"},
      {"cos(pi/4)", fn(FuncKind::Cos, pi_times(1, 4)), "sqrt(2)/2"},
      {"cos(2*pi)", fn(FuncKind::Cos, pi_times(2, 1)), "1"},
      {"tan(pi/4)", fn(FuncKind::Tan, pi_times(1, 4)), "1"},
      {"tan(pi/2)", fn(FuncKind::Tan, pi_times(1, 2)), "zoo"},
      {"cot(0)", fn(FuncKind::Cot, num(0)), "zoo"},
      {"csc(0)", fn(FuncKind::Csc, num(0)), "zoo"},
      {"cos(0)", fn(FuncKind::Cos, num(0)), "1"},
      {"sec(pi/3)", fn(FuncKind::Sec, pi_times(1, 3)), "2"},
      {"sin(pi/3)", fn(FuncKind::Sin, pi_times(1, 3)), "sqrt(3)/2"},
      {"sin(pi/5) stays", fn(FuncKind::Sin, pi_times(1, 5)), "sin(pi/5)"},
      {"sin(-pi/5)", fn(FuncKind::Sin, pi_times(-1, 5)), "-sin(pi/5)"},
      {"sin(-x)", fn(FuncKind::Sin, pysym_neg(x)), "-sin(x)"},
      {"cos(-x)", fn(FuncKind::Cos, pysym_neg(x)), "cos(x)"},
      {"sec(-x)", fn(FuncKind::Sec, pysym_neg(x)), "sec(x)"},
      {"tan(-2)", fn(FuncKind::Tan, num(-2)), "-tan(2)"},
      {"exp(log(x))", fn(FuncKind::Exp, fn(FuncKind::Log, x)), "x"},
      {"log(exp(x))", fn(FuncKind::Log, fn(FuncKind::Exp, x)), "x"},
      {"log(E)", fn(FuncKind::Log, Expr::e()), "1"},
      {"log(1)", fn(FuncKind::Log, num(1)), "0"},
      {"log(0)", fn(FuncKind::Log, num(0)), "zoo"},
      {"exp(1)", fn(FuncKind::Exp, num(1)), "E"},
      {"exp(0)", fn(FuncKind::Exp, num(0)), "1"},
      {"exp(-x) stays", fn(FuncKind::Exp, pysym_neg(x)), "exp(-x)"},
      {"Abs(-3)", fn(FuncKind::Abs, num(-3)), "3"},
      {"Abs(-x)", fn(FuncKind::Abs, pysym_neg(x)), "Abs(x)"},
      {"Abs(x**2)", fn(FuncKind::Abs, pow(x, num(2))), "x**2"},
      {"Abs(x**-2)", fn(FuncKind::Abs, pow(x, num(-2))), "x**(-2)"},
      {"Abs(Abs(x))", fn(FuncKind::Abs, fn(FuncKind::Abs, x)), "Abs(x)"},
      {"Abs(pi)", fn(FuncKind::Abs, pi), "Abs(pi)"},
      {"Abs(x**3)", fn(FuncKind::Abs, pow(x, num(3))), "Abs(x**3)"},
      {"acos(-1)", fn(FuncKind::Acos, num(-1)), "pi"},
      {"acos(0)", fn(FuncKind::Acos, num(0)), "pi/2"},
      {"acos(1)", fn(FuncKind::Acos, num(1)), "0"},
      {"asin(-1)", fn(FuncKind::Asin, num(-1)), "-pi/2"},
      {"atan(1)", fn(FuncKind::Atan, num(1)), "pi/4"},
      {"acos(-x) stays", fn(FuncKind::Acos, pysym_neg(x)), "acos(-x)"},
      {"sinh(-x)", fn(FuncKind::Sinh, pysym_neg(x)), "-sinh(x)"},
      {"cosh(-x)", fn(FuncKind::Cosh, pysym_neg(x)), "cosh(x)"},
      {"cosh(0)", fn(FuncKind::Cosh, num(0)), "1"},
      {"asin(1/2) stays", fn(FuncKind::Asin, num(1, 2)), "asin(1/2)"},
      {"sin(x - y)", fn(FuncKind::Sin, add({x, pysym_neg(y)})), "sin(x - y)"},
      {"sin(-x - y)", fn(FuncKind::Sin, add({pysym_neg(x), pysym_neg(y)})), "-sin(x + y)"},
      {"sin(zoo)", fn(FuncKind::Sin, Expr::complex_infinity()), "nan"},
      {"log(zoo)", fn(FuncKind::Log, Expr::complex_infinity()), "zoo"},
      {"Abs(zoo)", fn(FuncKind::Abs, Expr::complex_infinity()), "zoo"},
      {"exp(nan)", fn(FuncKind::Exp, Expr::nan()), "nan"},
  };
  // Comparing the printed form also pins how the result is ordered and where its minus sign goes.
  for (const Case& c : cases) EXPECT_EQ(text(c.got), c.want) << c.name;
}

TEST(PysymFunctions, NegativeForm) {
  // This test for a leading minus is what decides whether a sign can be moved out of a function.
  // It must accept just one of e and -e, or sin(x - y) and sin(y - x) could keep trading signs.
  EXPECT_TRUE(pysym_is_negative_form(num(-2)));
  EXPECT_TRUE(pysym_is_negative_form(pysym_neg(x)));
  EXPECT_FALSE(pysym_is_negative_form(add({x, pysym_neg(y)})));  // x - y leads with x
  // The constant 3 is stored first but does not decide the sign; the -x term does.
  EXPECT_TRUE(pysym_is_negative_form(add({pysym_neg(x), num(3)})));
  // An empty result means that there is no minus to take out, so callers have to check before they
  // use the value.
  EXPECT_FALSE(pysym_extract_minus(x).has_value());
  // Taking out the minus negates each term of the sum, so -x - y becomes x + y. This is the step
  // behind sin(-x - y) becoming -sin(x + y).
  EXPECT_EQ(text(*pysym_extract_minus(add({pysym_neg(x), pysym_neg(y)}))), "x + y");
}

}  // namespace
}  // namespace functions_test
}  // namespace qv::pysym
