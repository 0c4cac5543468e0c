// The canonical constructors: sums, products and powers (construct.cpp, collecting through the
// term maps of term_maps.cpp; the sum, the product and scaling are declared in collect.hpp) and
// the fifteen functions (functions.cpp). None of them fails: undefined results are the values NaN
// and ComplexInfinity, and a power that no rule evaluates, or whose exact value would be too large
// to hold, stays an unevaluated Pow.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "pysym/collect.hpp"
#include "pysym/expr.hpp"

namespace qv::pysym {

Expr pysym_mul2(Expr a, Expr b);
Expr pysym_div(Expr a, Expr b);
Expr pysym_neg(Expr a);
Expr pysym_pow(Expr base, Expr exponent);
// Two Numbers' exact power, or nullopt when it stays unevaluated.
std::optional<Expr> pysym_pow_number(const Rational& b, const Rational& e);
// x = k**q * m for a positive integer x and 2 <= q < 2**32: the small q-th-power factors of x are
// pulled out by trial division, and a perfect q-th power is always recognised.
std::pair<py::Mpz, py::Mpz> pysym_root_split(const py::Mpz& x, std::uint64_t q);

Expr pysym_func(FuncKind kind, Expr argument);
// sin(u*pi) exactly, or nullopt off the multiples of pi/6 and pi/4.
std::optional<Expr> pysym_sin_pi(const Rational& u);
bool pysym_is_negative_form(const Expr& e);
std::optional<Expr> pysym_extract_minus(const Expr& e);
bool pysym_is_one(const Expr& e);

}  // namespace qv::pysym
