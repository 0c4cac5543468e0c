// Numeric evaluation: constants, the finiteness test, the integer and square-root shortcuts of
// powers, domains of the functions, and the runtime conversions that rest on it.
#include <gtest/gtest.h>

#include <cmath>

#include "py/convert.hpp"
#include "py/json_bridge.hpp"
#include "pysym/eval.hpp"
#include "pysym_test_support.hpp"

namespace qv::pysym {
namespace eval_test {
namespace {

using namespace test;

const Expr x = sym("x"), pi = Expr::pi();

TEST(PysymEval, Values) {
  struct Case {
    const char* name;
    Expr e;
    std::optional<double> want;
  };
  // 10**400 is exact as a rational but lies beyond the largest double, about 1.8e308. The
  // temporary integer lives until the end of the full expression, so the pointer from get() stays
  // valid while the number is built.
  const Expr ten_to_400 = Expr::number(Rational::from_mpz([] {
    py::Mpz z;
    mpz_ui_pow_ui(z.get(), 10, 400);
    return z;
  }().get()));
  const double inf = HUGE_VAL;
  // The raw node builders keep shapes that the canonical constructors would fold away: pow turns
  // 0**-1 into zoo, and fn does the same to log(0). The pi rows pin the edge of the integer
  // shortcut. pi**1000 overflows to infinity and still counts as a value, while the exponents
  // 2001/2 and 2**40 give none.
  const Case cases[] = {
      {"pi", pi, 3.141592653589793},
      {"E", Expr::e(), 2.718281828459045},
      {"1/3", num(1, 3), 0.3333333333333333},
      {"10**400 is beyond the doubles", ten_to_400, std::nullopt},
      {"a symbol", x, std::nullopt},
      {"2*x + 1", add({mul({num(2), x}), num(1)}), std::nullopt},
      {"sin(x)", fn(FuncKind::Sin, x), std::nullopt},
      {"sqrt(2)", Expr::pow_node(num(2), num(1, 2)), 1.4142135623730951},
      {"sqrt(-2)", Expr::pow_node(num(-2), num(1, 2)), std::nullopt},
      {"(-8)**(1/3)", Expr::pow_node(num(-8), num(1, 3)), std::nullopt},
      {"pi**-1", Expr::pow_node(pi, num(-1)), 0.3183098861837907},
      {"pi**2", Expr::pow_node(pi, num(2)), 9.869604401089358},
      {"0**-1", Expr::pow_node(num(0), num(-1)), std::nullopt},
      {"pi**(2**40)", Expr::pow_node(pi, Expr::integer(std::int64_t{1} << 40)), std::nullopt},
      {"pi**1000 overflows without the finiteness test", Expr::pow_node(pi, num(1000)), inf},
      {"pi**(2001/2) is infinite, so no value", Expr::pow_node(pi, num(2001, 2)), std::nullopt},
      {"log(0)", Expr::func_node(FuncKind::Log, num(0)), std::nullopt},
      {"log(-1)", Expr::func_node(FuncKind::Log, num(-1)), std::nullopt},
      {"asin(2)", Expr::func_node(FuncKind::Asin, num(2)), std::nullopt},
      {"Abs(-3)", Expr::func_node(FuncKind::Abs, num(-3)), 3.0},
      {"complex infinity", Expr::complex_infinity(), std::nullopt},
      {"nan", Expr::nan(), std::nullopt},
      {"cot(1)", Expr::func_node(FuncKind::Cot, num(1)), 0.6420926159343308},
  };
  for (const Case& c : cases) {
    const auto got = pysym_eval_f64(c.e, no_symbols);
    // Presence is asserted first, so both optionals hold a value when they are dereferenced below.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
    if (got) {
      // The doubles are compared without a tolerance, so a change in the order of the arithmetic
      // that shifts the last bit fails here.
      EXPECT_EQ(*got, *c.want) << c.name;
    }
  }
}

TEST(PysymEval, LookupSuppliesSymbols) {
  // The lookup knows only x. With x = 2 the first expression is 3*2 + 1 = 7, and in the second the
  // unknown y leaves the whole sum without a value.
  const SymbolLookup two = [](std::string_view name) -> std::optional<double> {
    if (name == "x") return 2.0;
    return std::nullopt;
  };
  EXPECT_EQ(pysym_eval_f64(add({mul({num(3), x}), num(1)}), two), 7.0);
  EXPECT_FALSE(pysym_eval_f64(add({x, sym("y")}), two).has_value());
}

TEST(PysymEval, RuntimeConversions) {
  const py::Value root = expr_value(pow(num(2), num(1, 2)));
  EXPECT_EQ(*py::py_as_f64(root), 1.4142135623730951);
  const auto failed = py::py_as_f64(symbol_value("x"));
  // The error may be read only from a failed result, hence the assertion before the message is
  // compared.
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Cannot convert expression to float");
  // JSON output depends on whether the expression has a numeric value: 2*pi becomes a number,
  // while x + 1 falls back to its printed form as a string.
  EXPECT_EQ(py::py_to_json(expr_value(mul({num(2), pi}))).number_text(), "6.283185307179586");
  EXPECT_EQ(py::py_to_json(expr_value(add({x, num(1)}))).as_string(), "x + 1");
}

}  // namespace
}  // namespace eval_test
}  // namespace qv::pysym
