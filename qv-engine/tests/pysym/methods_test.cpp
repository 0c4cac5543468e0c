// The methods of expressions and polynomials: expansion, integration (indefinite and definite),
// substitution, square-free factoring, degree and the argument errors; and the guard that turns a
// runaway expansion into an error.
#include <gtest/gtest.h>

#include <cmath>

#include "py/methods.hpp"
#include "py/repr.hpp"
#include "pysym/methods.hpp"
#include "pysym_test_support.hpp"

namespace qv::pysym {
namespace methods_test {
namespace {

using namespace test;
using py::Value;

// Drives the methods of symbolic values through the runtime's own method call and holds each
// outcome against a literal text. A table row builds its receiver with the support builders, makes
// the call while the table is being initialised, and run then compares what came back.
// Substitution, expansion and the square-free functions are also called directly, where a test
// needs the C++ result and not its repr. The two symbols here are plain expressions shared by the
// tests; the support helpers that turn expressions into runtime values install the symbolic system
// first.
const Expr x = sym("x"), y = sym("y");

// The row does not say whether a value or an error is expected: the outcome in got decides how
// want is read.
struct Case {
  const char* name;
  py::PyResult got;
  std::string want;  // the repr, or the error message
};

// A value is compared by its repr and an error by its message, so an unexpected error fails with
// its own text in the report instead of being dereferenced.
void run(std::span<const Case> cases) {
  for (const Case& c : cases) {
    if (c.got) {
      EXPECT_EQ(py::py_repr(*c.got), c.want) << c.name;
    } else {
      EXPECT_EQ(c.got.error().message, c.want) << c.name;
    }
  }
}

// Only dispatches. The receiver must already be a runtime value, which the support helpers make
// after installing the symbolic system.
py::PyResult call(const Value& receiver, std::string_view name, std::vector<Value> args = {}) {
  return py::py_call_method(receiver, name, args);
}
// Wraps the expression with expr_value, so a row can pass a bare Expr and still go through the
// runtime's dispatch.
py::PyResult call(const Expr& receiver, std::string_view name, std::vector<Value> args = {}) {
  return call(expr_value(receiver), name, std::move(args));
}
// The (variable, lower, upper) triple that asks integrate for a definite integral; a tuple of two
// is not read this way and ends in "a variable is expected".
Value limits(Value a, Value b, Value c) { return py::make_tuple({std::move(a), std::move(b), std::move(c)}); }

TEST(PysymMethods, Expressions) {
  const Value sx = symbol_value("x");
  const Value str_x = py::make_str("x");
  // The integrals outside polynomials that succeed have sin, cos or exp of an argument linear in
  // x, divided by the inner slope: 3*cos(2*x) gives 3*sin(2*x)/2. A factor free of x, such as y,
  // is carried along, while x*sin(x), sin(x**2) and tan(x) are refused. A definite integral is the
  // difference at the limits: x**3/3 from 0 to 1 is 1/3.
  const Case cases[] = {
      {"expand (x + 1)**2", call(pow(add({x, num(1)}), num(2)), "expand"), "x**2 + 2*x + 1"},
      {"expand (x + 1)*(x - 1)", call(mul({add({x, num(1)}), add({x, num(-1)})}), "expand"), "x**2 - 1"},
      {"expand sin((x + 1)**2)", call(fn(FuncKind::Sin, pow(add({x, num(1)}), num(2))), "expand"),
       "sin(x**2 + 2*x + 1)"},
      {"(x + 1)**65 stays a power", call(pow(add({x, num(1)}), num(65)), "expand"), "(x + 1)**65"},
      {"as_expr", call(x, "as_expr"), "x"},
      {"integrate x*sin(x)", call(mul({x, fn(FuncKind::Sin, x)}), "integrate", {sx}), "integrate of a non-polynomial"},
      {"integrate sin(x**2)", call(fn(FuncKind::Sin, pow(x, num(2))), "integrate", {sx}), "integrate of a non-polynomial"},
      {"integrate tan(x)", call(fn(FuncKind::Tan, x), "integrate", {sx}), "integrate of a non-polynomial"},
      {"integrate 3*cos(2*x) + x",
       call(add({mul({num(3), fn(FuncKind::Cos, mul({num(2), x}))}), x}), "integrate", {sx}),
       "x**2/2 + 3*sin(2*x)/2"},
      {"integrate exp(2*x + 1)", call(fn(FuncKind::Exp, add({mul({num(2), x}), num(1)})), "integrate", {sx}),
       "exp(2*x + 1)/2"},
      {"integrate y*sin(x)", call(mul({y, fn(FuncKind::Sin, x)}), "integrate", {sx}), "-y*cos(x)"},
      {"integrate by a Str", call(pow(x, num(2)), "integrate", {str_x}), "x**3/3"},
      {"integrate by the Int 2", call(x, "integrate", {Value::int64(2)}), "a variable is expected"},
      {"integrate without a variable", call(x, "integrate"), "integrate without a variable"},
      {"integrate x**2 from 0 to 1", call(pow(x, num(2)), "integrate", {limits(sx, Value::int64(0), Value::int64(1))}),
       "1/3"},
      {"integrate 1 from 1 to 2", call(num(1), "integrate", {limits(sx, Value::int64(1), Value::int64(2))}), "1"},
      {"integrate y in x", call(y, "integrate", {sx}), "x*y"},
      {"a pair is taken as a variable", call(x, "integrate", {py::make_tuple({sx, Value::int64(0)})}),
       "a variable is expected"},
      {"a limit that is no expression",
       call(x, "integrate", {limits(sx, Value::int64(0), py::make_str("a"))}), "cannot use str as an expression"},
      {"an unknown method", call(x, "factor"), "expression method .factor"},
  };
  run(cases);
}

// Substituting must simplify as it rebuilds: 1/2 * 3**2 becomes the single number 9/2, and the 0
// put for x disappears from the sum inside sin.
TEST(PysymMethods, SubstitutionFoldsNumbers) {
  EXPECT_EQ(text(pysym_subs(mul({num(1, 2), pow(x, num(2))}), "x", num(3))), "9/2");
  EXPECT_EQ(text(pysym_subs(fn(FuncKind::Sin, add({x, y})), "x", num(0))), "sin(y)");
}

TEST(PysymMethods, Polynomials) {
  const auto p = [](Expr e) { return poly_value(e, "x"); };
  const Expr x_minus_1 = add({x, num(-1)});
  // The constant is split off and each factor is monic: 2*x**3 - 2*x is 2*(x**3 - x), whose roots
  // 0, 1 and -1 are distinct, so one factor of multiplicity 1 remains. sqf_part drops both the
  // constant and the multiplicities, which turns 4*(x - 1)**2 into x - 1 and 7 into 1.
  const Case cases[] = {
      {"degree of 0", call(p(num(0)), "degree"), "-inf"},
      {"degree of 7", call(p(num(7)), "degree"), "0"},
      {"degree of x**3", call(p(pow(x, num(3))), "degree"), "3"},
      {"sqf_list of 0", call(p(num(0)), "sqf_list"), "(0, [])"},
      {"sqf_list of 2*x**3 - 2*x", call(p(add({mul({num(2), pow(x, num(3))}), mul({num(-2), x})})), "sqf_list"),
       "(2, [(Poly(x**3 - x, x, domain='QQ'), 1)])"},
      {"sqf_list of (x - 1)**2*(x + 2)", call(p(mul({pow(x_minus_1, num(2)), add({x, num(2)})})), "sqf_list"),
       "(1, [(Poly(x + 2, x, domain='QQ'), 1), (Poly(x - 1, x, domain='QQ'), 2)])"},
      {"sqf_list of 3*(x + 1)**3", call(p(mul({num(3), pow(add({x, num(1)}), num(3))})), "sqf_list"),
       "(3, [(Poly(x + 1, x, domain='QQ'), 3)])"},
      {"sqf_part of 4*(x - 1)**2", call(p(mul({num(4), pow(x_minus_1, num(2))})), "sqf_part"),
       "Poly(x - 1, x, domain='QQ')"},
      {"sqf_part of 7", call(p(num(7)), "sqf_part"), "Poly(1, x, domain='QQ')"},
      {"integrate 3*x**2 + 2", call(p(add({mul({num(3), pow(x, num(2))}), num(2)})), "integrate"),
       "Poly(x**3 + 2*x, x, domain='QQ')"},
      {"integrate 0", call(p(num(0)), "integrate"), "Poly(0, x, domain='QQ')"},
      {"as_expr", call(p(add({num(1), mul({num(2), pow(x, num(2))})})), "as_expr"), "2*x**2 + 1"},
      {"an unknown method", call(p(x), "roots"), "polynomial method .roots"},
  };
  run(cases);
  // An Expr 3 and an Int 3 have the same repr, so the table cannot tell them apart; the kind of
  // the leading constant is checked here.
  const auto lead = call(p(mul({num(3), pow(add({x, num(1)}), num(3))})), "sqf_list");
  ASSERT_TRUE(lead);
  EXPECT_TRUE(py::tuple_items(*lead)[0].is(py::ValueKind::Expr));
}

// Dense polynomials whose gcd remainders, left unreduced, grew coefficients for minutes: the
// factors and multiplicities come out as Yun's algorithm gives them, each factor monic.
TEST(PysymMethods, SquareFreeListOfDensePolynomials) {
  // A fixed start makes the generated polynomials the same on every run.
  std::uint64_t state = 20261215;
  auto dense = [&](std::size_t degree) {
    Poly p{{}, "x", std::nullopt};
    for (std::size_t i = 0; i <= degree; ++i) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      const auto c = static_cast<std::int64_t>(state >> 59) - 15;  // -15 .. 16
      // A zero becomes 17 and the leading coefficient is moved to 2 .. 33, so no coefficient is
      // zero and the degree is exactly the one asked for.
      p.coeffs.emplace_back(c == 0 || i == degree ? c + 17 : c);
    }
    return p;
  };
  // The four calls share one generator state, so reordering them or changing a degree changes the
  // polynomials that follow.
  const Poly a = dense(12), b = dense(9), c = dense(10), alone = dense(60);
  // a * b**2 * c**3 has degree 12 + 2*9 + 3*10 = 60, hence 61 coefficients.
  const Poly p = poly_mul(poly_mul(a, poly_mul(b, b)), poly_mul(c, poly_mul(c, c)));
  ASSERT_EQ(p.size(), 61u);
  const auto [lc, factors] = poly_sqf_list(p);
  EXPECT_TRUE(lc == p.coeffs.back());
  ASSERT_EQ(factors.size(), 3u);
  // Entry i is the factor of multiplicity i + 1. This holds only while a, b and c are square-free
  // and share no factor, which a different start value or degree could break.
  const Poly want[] = {poly_monic(a), poly_monic(b), poly_monic(c)};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(factors[i].second, static_cast<std::int64_t>(i + 1));
    EXPECT_TRUE(factors[i].first.coeffs == want[i].coeffs) << i;
  }
  const auto [alone_lc, alone_factors] = poly_sqf_list(alone);
  ASSERT_EQ(alone_factors.size(), 1u);
  EXPECT_TRUE(alone_factors[0].first.coeffs == poly_monic(alone).coeffs);
  // Each distinct factor appears once here, so the degree falls from 60 to 12 + 9 + 10 = 31.
  EXPECT_TRUE(poly_sqf_part(p).coeffs == poly_mul(poly_mul(want[0], want[1]), want[2]).coeffs);
}

TEST(PysymMethods, ExpressionCoefficientPolynomials) {
  // The coefficient y is no number, so poly_value fills expr_coeffs and leaves the rational list
  // empty. The degree and the expression form work from such a polynomial, but sqf_list returns an
  // error.
  const Value p = poly_value(add({mul({y, x}), num(2)}), "x");  // coefficients 2 and y
  EXPECT_EQ(py::py_repr(*call(p, "degree")), "1");
  EXPECT_EQ(py::py_repr(*call(p, "as_expr")), "x*y + 2");
  EXPECT_FALSE(call(p, "sqf_list"));
}

// A power of a sum that would multiply out into millions of terms is refused, not built.
TEST(PysymMethods, RunawayExpansionFails) {
  std::vector<Expr> symbols;
  for (char c = 'a'; c < 'a' + 20; ++c) symbols.push_back(sym(std::string(1, c)));
  const Expr sum = add(symbols);
  // Multiplied out, 20 symbols to the 64th would have C(83, 19) terms, more than 10**18. The
  // exponent matters: the table above shows a 65th power being left as it is, which would give no
  // error.
  const auto expanded = pysym_expand(pow(sum, num(64)));
  ASSERT_FALSE(expanded);
  EXPECT_EQ(expanded.error().kind, py::PyErrorKind::Unsupported);
  EXPECT_EQ(expanded.error().message, "a result beyond the size limit");
  // The symbols run from a to t, so the power does not contain x, yet its integral meets the same
  // limit.
  const auto integral = call(pow(sum, num(64)), "integrate", {symbol_value("x")});
  ASSERT_FALSE(integral);
  EXPECT_EQ(integral.error().message, "a result beyond the size limit");
}

}  // namespace
}  // namespace methods_test
}  // namespace qv::pysym
