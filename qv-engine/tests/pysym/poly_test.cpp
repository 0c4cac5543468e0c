// Polynomials: reading expressions and values in a generator, the expression form, the exact
// arithmetic, and the operators on symbolic operands.
#include <gtest/gtest.h>

#include <cmath>

#include "py/arith.hpp"
#include "py/convert.hpp"
#include "py/methods.hpp"
#include "py/pow.hpp"
#include "py/repr.hpp"
#include "pysym/operands.hpp"
#include "pysym_test_support.hpp"

namespace qv::pysym {
namespace poly_test {
namespace {

using namespace test;
using py::Value;

// Checks polynomials from three sides: how expressions and runtime values are read as coefficient
// lists, the arithmetic on those lists, and the runtime operators when an operand is symbolic. The
// first tests call the polynomial functions directly and compare printed expressions. The operator
// tests go through the runtime, so they need the symbolic system installed; the support helpers do
// that when they make a value. Readings have two layers, an outer one for a refusal by size and an
// inner one for "not a polynomial of this form".
const Expr x = sym("x"), y = sym("y");

// Coefficients go lowest degree first, so {1, 0, 2} is 2*x**2 + 1 and {} is the zero polynomial.
// The third member stays empty because the coefficients are rational.
Poly poly(std::vector<std::int64_t> coeffs, std::string gen = "x") {
  Poly p{{}, std::move(gen), std::nullopt};
  for (std::int64_t c : coeffs) p.coeffs.emplace_back(c);
  poly_normalise(p.coeffs);
  return p;
}
// This overload hides the text for expressions that the using-directive brings in, so the
// using-declaration after it is needed to have both.
std::string text(const Poly& p) { return pysym_print(poly_as_expr(p)); }
using test::text;

// The readings themselves; none of these meets the size limit.
std::optional<std::vector<Expr>> coeffs_of(const Expr& e, std::string_view gen = "x") { return *poly_coeffs_of(e, gen); }
// Dereferences the outer layer, so an input that meets the size limit must not come through here.
// The empty inner result means that the value is no polynomial in x with rational coefficients.
std::optional<Poly> from_value(const Value& v) { return *poly_from_value("x", v); }

TEST(PysymPoly, ReadingExpressions) {
  // The sum cancels to the number 0, which reads as the zero polynomial and not as a failed
  // reading.
  EXPECT_TRUE(from_value(expr_value(add({x, pysym_neg(x)})))->is_zero());
  // The exponent limit is 512. At the limit there is one coefficient for each degree from 0 to
  // 512, 513 together; one step further the expression is not read at all.
  EXPECT_FALSE(coeffs_of(pow(x, num(513))).has_value());
  EXPECT_EQ(coeffs_of(pow(x, num(512)))->size(), 513u);
  for (const Expr& e : {pow(x, num(1, 2)), pow(x, y), pow(x, num(-1)), fn(FuncKind::Sin, x)})
    EXPECT_FALSE(coeffs_of(e).has_value()) << text(e);
  // With x as the generator, y is an acceptable coefficient for poly_coeffs_of, which returns
  // expressions. The reading through from_value below wants rational coefficients and rejects the
  // same sum.
  const auto yx = coeffs_of(add({mul({y, x}), num(2)}));
  ASSERT_TRUE(yx && yx->size() == 2);
  EXPECT_EQ(text((*yx)[1]), "y");
  EXPECT_FALSE(from_value(expr_value(add({mul({y, x}), num(2)}))).has_value());
  EXPECT_EQ(text(*from_value(expr_value(mul({x, add({x, num(1)})})))), "x**2 + x");
  const Poly square = *from_value(expr_value(pow(add({mul({num(1, 2), x}), num(1)}), num(2))));
  EXPECT_EQ(text(square), "x**2/4 + x + 1");
  EXPECT_TRUE(from_value(Value::int64(0))->is_zero());
  EXPECT_EQ(text(poly({1, 0, 2})), "2*x**2 + 1");
  EXPECT_EQ(text(poly({})), "0");
}

// A power is refused before its first multiplication when its multiplications would form more
// coefficient products than the stated limit; the exponent limit alone let these run for minutes.
TEST(PysymPoly, PowersBeyondTheSizeLimitAreRefused) {
  // The runtime's ** reaches a Poly only through the installed symbolic paths, and this test may
  // run alone in its process.
  pysym_install();
  const std::string beyond = "a result beyond the size limit";
  std::vector<std::int64_t> forty(40, 1);
  // Forty terms to the 512th would form 204093440 products, although the exponent itself is within
  // its limit.
  const Value forty_terms = value_from_poly(poly(forty));
  // The coefficient list is dense, so x**100 + 1 counts as 101 terms and not as two.
  const auto spread = poly_coeffs_of(pow(add({pow(x, num(100)), num(1)}), num(512)), "x");
  // The outer layer fails here. An empty inner optional would instead say "not a polynomial", and
  // callers could go on to treat the power as an ordinary expression.
  ASSERT_FALSE(spread);
  EXPECT_EQ(spread.error(), py::unsupported_error(beyond));
  const auto dense = py::py_pow(forty_terms, Value::int64(512));
  ASSERT_FALSE(dense);
  EXPECT_EQ(dense.error(), py::unsupported_error(beyond));
  // Read inside a sum, a product or a method, the refusal is the answer.
  const Expr spread_power = pow(add({pow(x, num(100)), num(1)}), num(512));
  EXPECT_FALSE(poly_from_value("x", expr_value(add({spread_power, x}))));
  EXPECT_FALSE(py::py_mul(value_from_poly(poly({0, 1})), expr_value(spread_power)));
  const auto integral = py::py_call_method(expr_value(spread_power), "integrate", std::vector{symbol_value("x")});
  ASSERT_FALSE(integral);
  EXPECT_EQ(integral.error().message, beyond);

  // The bound on the products of all the multiplications together.
  struct Case {
    const char* name;
    std::size_t terms;
    std::uint32_t n;
    bool refused;
  };
  // The counts in the names follow t*(n + (t - 1)*n*(n - 1)/2) for t terms and exponent n, one
  // multiplication by the base per step. For t = 4 and n = 408 that is 4*(408 + 3*83028) = 997968,
  // and one exponent more passes a million.
  const Case cases[] = {
      {"(x + 1)**512 forms 262656", 2, 512, false},
      {"(x**2 + x + 1)**512 forms 786432", 3, 512, false},
      {"a four-term base to the 408th forms 997968", 4, 408, false},
      {"a four-term base to the 409th forms 1002868", 4, 409, true},
      {"a square of 999 terms forms 999000", 999, 2, false},
      {"a square of 1000 terms forms 1001000", 1000, 2, true},
      {"any power 0", 1'000'000, 0, false},
      {"any power 1 copies the base", 1'000'000, 1, false},
      {"the zero polynomial", 0, 512, false},
      {"a constant", 1, 512, false},
      {"a square too large to count in 128 bits", std::size_t{1} << 40, 2, true},
      {"(x**100 + 1)**512 forms 1321293312", 101, 512, true},
  };
  // The check is true when the power may be formed, so its negation is compared with refused.
  for (const Case& c : cases) EXPECT_EQ(!poly_power_size_check(c.terms, c.n), c.refused) << c.name;
}

TEST(PysymPoly, Arithmetic) {
  // The squares cancel, and the result must lose its leading zero to print as x.
  EXPECT_EQ(text(poly_add(poly({0, 1, 1}), poly({0, 0, -1}))), "x");
  auto [q, r] = poly_divmod(poly({-1, 0, 1}), poly({-1, 1}));
  EXPECT_EQ(text(q), "x + 1");
  EXPECT_TRUE(r.is_zero());
  // Equal degrees still divide once: 2*x + 1 = 1*(2*x) + 1.
  auto [q2, r2] = poly_divmod(poly({1, 2}), poly({0, 2}));
  EXPECT_EQ(text(q2), "1");
  EXPECT_EQ(text(r2), "1");
  // The gcd comes back monic. Over the rationals a nonzero constant divides everything, so the gcd
  // of 2*x + 2 and 4 is 1 and not 2.
  EXPECT_EQ(text(poly_gcd(poly({-1, 0, 1}), poly({1, -2, 1}))), "x - 1");
  EXPECT_EQ(text(poly_gcd(poly({2, 2}), poly({4}))), "1");
  EXPECT_TRUE(poly_gcd(poly({}), poly({})).is_zero());
  EXPECT_EQ(text(poly_monic(poly({6, 3}))), "x + 2");
  EXPECT_TRUE(poly_diff(poly({5})).is_zero());
  // The empty product wins over the zero base: 0**0 is the constant 1.
  EXPECT_EQ(text(*poly_pow(poly({}), 0)), "1");
  EXPECT_EQ(text(*poly_pow(poly({1, 1}), 3)), "x**3 + 3*x**2 + 3*x + 1");
}

struct OperatorCase {
  const char* name;
  py::PyResult got;
  std::string want;  // the repr, or the error message
};

// Operators report failure through the result and not by throwing, so a row holds either outcome
// and want is matched against the repr or the message.
void run(std::span<const OperatorCase> cases) {
  for (const OperatorCase& c : cases) {
    if (c.got) {
      EXPECT_EQ(py::py_repr(*c.got), c.want) << c.name;
    } else {
      EXPECT_EQ(c.got.error().message, c.want) << c.name;
    }
  }
}

TEST(PysymOperands, ExpressionsAndNumbers) {
  const Value sx = symbol_value("x");
  const Value two = expr_value(num(2));
  // Numbers join exactly: a finite float becomes the fraction it stores, and booleans count as 0
  // and 1. An infinity has no such fraction and is refused, as complex numbers are. Division by a
  // zero of each kind gives zoo and no error.
  const OperatorCase cases[] = {
      {"x / 0", py::py_truediv(sx, Value::int64(0)), "zoo"},
      {"x / Expr 0", py::py_truediv(sx, expr_value(num(0))), "zoo"},
      {"x / False", py::py_truediv(sx, Value::boolean(false)), "zoo"},
      {"x + 'a'", py::py_add(sx, py::make_str("a")), "unsupported operand for +"},
      {"x + True", py::py_add(sx, Value::boolean(true)), "x + 1"},
      {"x + 0.5 is the float's exact value", py::py_add(sx, Value::float64(0.5)), "x + 1/2"},
      {"x + inf", py::py_add(sx, Value::float64(HUGE_VAL)), "unsupported operand for +"},
      {"complex + x", py::py_add(Value::complex(1, 1), sx), "unsupported operand for +"},
      {"x ** 2", py::py_pow(sx, Value::int64(2)), "x**2"},
      {"2 ** x", py::py_pow(Value::int64(2), sx), "2**x"},
      {"-x", py::py_neg(sx), "-x"},
      {"x * x - x", py::py_sub(*py::py_mul(sx, sx), sx), "x**2 - x"},
  };
  run(cases);
  const auto five = py::py_add(two, Value::int64(3));
  ASSERT_TRUE(five);
  EXPECT_TRUE(five->is(py::ValueKind::Expr));  // an Expr result even when it is a number
  EXPECT_EQ(py::py_repr(*five), "5");
  // With no symbolic operand the function gives no value, even for two integers it could add.
  EXPECT_FALSE(pysym_binary_op(Value::int64(2), Value::int64(3), "+").has_value());
  EXPECT_FALSE(pysym_binary_op(Value::int64(2), py::make_str("a"), "+").has_value());
}

TEST(PysymOperands, Polynomials) {
  const Value p = poly_value(add({pow(x, num(2)), num(1)}), "x");
  const Value px = poly_value(x, "x");
  const Value py_ = poly_value(add({y, num(3)}), "y");
  // The result stays a Poly while the other operand reads as a polynomial in x with rational
  // coefficients; y, sin(x), pi or a division turns it into an Expr. Powers follow the same split:
  // 2.0 and True count as whole exponents, while -1, 0.5 and 513 leave the polynomials. The double
  // nearest 0.1 is 3602879701896397/2**55, which explains the long fraction.
  const OperatorCase cases[] = {
      {"repr", p, "Poly(x**2 + 1, x, domain='QQ')"},
      {"Poly + 0.5", py::py_add(p, Value::float64(0.5)), "Poly(x**2 + 3/2, x, domain='QQ')"},
      {"Poly + 0.1", py::py_add(px, Value::float64(0.1)),
       "Poly(x + 3602879701896397/36028797018963968, x, domain='QQ')"},
      {"Poly + Expr x**2", py::py_add(p, expr_value(pow(x, num(2)))), "Poly(2*x**2 + 1, x, domain='QQ')"},
      {"Poly + y is an Expr", py::py_add(p, symbol_value("y")), "x**2 + y + 1"},
      {"Poly * sin(x) is an Expr", py::py_mul(px, expr_value(fn(FuncKind::Sin, x))), "x*sin(x)"},
      {"Poly + pi is an Expr", py::py_add(px, expr_value(Expr::pi())), "x + pi"},
      {"Poly / Poly is an Expr", py::py_truediv(p, px), "(x**2 + 1)/x"},
      {"Poly / 0", py::py_truediv(p, Value::int64(0)), "zoo"},
      {"Poly ** 2.0", py::py_pow(px, Value::float64(2.0)), "Poly(x**2, x, domain='QQ')"},
      {"Poly ** True", py::py_pow(px, Value::boolean(true)), "Poly(x, x, domain='QQ')"},
      {"Poly ** -1", py::py_pow(px, Value::int64(-1)), "1/x"},
      {"Poly ** 0.5", py::py_pow(px, Value::float64(0.5)), "sqrt(x)"},
      {"Poly ** 513", py::py_pow(px, Value::int64(513)), "x**513"},
      {"2 ** Poly", py::py_pow(Value::int64(2), px), "2**x"},
      {"zero Poly ** 0", py::py_pow(poly_value(num(0), "x"), Value::int64(0)), "Poly(1, x, domain='QQ')"},
      {"Poly in x + Poly in y keeps x", py::py_add(px, py_), "Poly(2*x + 3, x, domain='QQ')"},
      {"3 - Poly", py::py_sub(Value::int64(3), px), "Poly(-x + 3, x, domain='QQ')"},
      {"Poly + 'a'", py::py_add(p, py::make_str("a")), "cannot use str as an expression"},
      {"'a' + Poly", py::py_add(py::make_str("a"), p), "cannot use str as an expression"},
      {"complex + Poly", py::py_add(Value::complex(1, 1), p), "cannot use complex as an expression"},
      {"-Poly", py::py_neg(p), "Poly(-x**2 - 1, x, domain='QQ')"},
  };
  run(cases);
  // 512 is the last exponent that keeps the Poly kind, next to the row for 513 above.
  const auto big = py::py_pow(px, Value::int64(512));
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->is(py::ValueKind::Poly));
}

TEST(PysymOperands, EqualityAndTruth) {
  const Value sx = symbol_value("x");
  // A Symbol is not equal to the string of its name, although integrate accepts either as the
  // variable.
  EXPECT_FALSE(py::py_eq(sx, py::make_str("x")));
  EXPECT_TRUE(py::py_eq(expr_value(num(1, 2)), Value::float64(0.5)));
  // Equality here compares the expressions, so nan equals itself, unlike a float nan.
  EXPECT_TRUE(py::py_eq(expr_value(Expr::nan()), expr_value(Expr::nan())));
  EXPECT_TRUE(py::py_eq(poly_value(x, "x"), poly_value(x, "x")));
  // The coefficients are the same, so the generator must take part in the comparison.
  EXPECT_FALSE(py::py_eq(poly_value(x, "x"), poly_value(sym("t"), "t")));
  EXPECT_FALSE(py::py_eq(poly_value(x, "x"), sx));
  EXPECT_FALSE(py::py_truthy(expr_value(num(0))));
  // Only a zero is false; a symbol with no known value counts as true.
  EXPECT_TRUE(py::py_truthy(sx));
  EXPECT_FALSE(py::py_truthy(poly_value(num(0), "x")));
  EXPECT_TRUE(py::py_truthy(poly_value(num(3), "x")));
}

}  // namespace
}  // namespace poly_test
}  // namespace qv::pysym
