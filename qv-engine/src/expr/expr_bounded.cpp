// The bounded evaluator: a tree's complex value together with an absolute bound on its rounding
// error, propagated to first order through sums, products, powers and calls.
#include <cmath>
#include <limits>
#include <utility>

#include "expr/expr.hpp"
#include "expr/expr_complex.hpp"
#include "libm/libm.hpp"

namespace qv::expr {

namespace {

using namespace qv::libm;
using detail::max_number;
using detail::min_number;
using detail::modulus;

constexpr double kEps = 0x1p-52;
// A call's own rounding: two units of the last place, for the library result and its argument.
constexpr double kCallRounding = 0x1p-51;
constexpr double kTiny = 0x1p-1022;  // keeps a derivative's divisor away from 0
constexpr double kTwoE = 5.43656365691809;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

ExprComplex value_of(const ExprBounded& b) { return {b.re, b.im}; }

ExprBounded with_bound(ExprComplex v, double bound) { return {v.re, v.im, bound}; }

ExprResult<ExprBounded> bounded_leaf(const ExprTree& tree, const EvalEnv& env) {
  ExprResult<ExprComplex> value = expr_eval_complex(tree, env);
  if (!value) return std::unexpected(std::move(value.error()));
  return with_bound(*value, kEps * modulus(*value));
}

ExprResult<ExprBounded> bounded_sum(const ExprTree& tree, const EvalEnv& env) {
  ExprComplex total{0.0, 0.0};
  double bounds = 0.0;
  double moduli = 0.0;
  for (const ExprTree& term : tree.children) {
    ExprResult<ExprBounded> value = expr_eval_bounded(term, env);
    if (!value) return value;
    total = {total.re + value->re, total.im + value->im};
    bounds += value->bound;
    moduli += modulus(value_of(*value));
  }
  return with_bound(total, bounds + kEps * moduli);
}

// Relative bounds add up over the non-zero factors; a zero (or NaN) factor's absolute bound is
// scaled by the other factors' moduli instead, which is never a division by its modulus.
ExprResult<ExprBounded> bounded_product(const ExprTree& tree, const EvalEnv& env) {
  std::vector<ExprBounded> factors;
  factors.reserve(tree.children.size());
  ExprComplex product{1.0, 0.0};
  for (const ExprTree& factor : tree.children) {
    ExprResult<ExprBounded> value = expr_eval_bounded(factor, env);
    if (!value) return value;
    product = detail::complex_mul(product, value_of(*value));
    factors.push_back(*value);
  }
  double relative = kEps;
  double absolute = 0.0;
  for (std::size_t j = 0; j < factors.size(); ++j) {
    double size = modulus(value_of(factors[j]));
    if (size > 0.0) {
      relative += factors[j].bound / size;
      continue;
    }
    double others = 1.0;
    for (std::size_t k = 0; k < factors.size(); ++k) {
      if (k != j) others *= modulus(value_of(factors[k]));
    }
    absolute += factors[j].bound * others;
  }
  return with_bound(product, absolute + relative * modulus(product));
}

ExprResult<ExprBounded> bounded_power(const ExprTree& tree, const EvalEnv& env) {
  if (tree.children.size() != 2) return std::unexpected(std::string("bad power"));
  ExprResult<ExprBounded> base = expr_eval_bounded(tree.children[0], env);
  if (!base) return base;
  ExprResult<ExprBounded> exponent = expr_eval_bounded(tree.children[1], env);
  if (!exponent) return exponent;
  ExprComplex b = value_of(*base);
  ExprComplex e = value_of(*exponent);
  ExprComplex value = detail::complex_power(b, e);
  double base_size = modulus(b);
  double size = modulus(value);
  // A negative power of a base that may be 0 may be arbitrarily large.
  if (e.re < 0.0 && base->bound >= base_size) return with_bound(value, kInfinity);
  double bound = kEps * size;
  if (base_size > 0.0) {
    bound += size * (exponent->bound * std::fabs(libm_log(base_size)) + modulus(e) * base->bound / base_size);
  } else if (base->bound > 0.0) {
    bound += libm_pow(base->bound, max_number(e.re, 0.0));
  }
  return with_bound(value, bound);
}

// How far the call's value can move when its argument moves by up to d, for the argument x and
// the call's value r.
double call_spread(ExprFunc func, ExprBounded x, ExprComplex r, double d) {
  double r_size = modulus(r);
  switch (func) {
    case ExprFunc::Sin:
    case ExprFunc::Cos:
    case ExprFunc::Abs:
      return d;
    case ExprFunc::Tanh:
      // tanh' = 1 - tanh^2 is at most 1 on the real line only; a complex argument can be near a pole.
      return x.im == 0.0 ? d : d * (1.0 + r_size * r_size);
    case ExprFunc::Tan:
      return d * (1.0 + r_size * r_size);
    case ExprFunc::Asin:
    case ExprFunc::Acos: {
      // Near +-1 the derivative blows up while asin itself moves only by about sqrt(2 d).
      double slope = d / max_number(std::sqrt(std::fabs(1.0 - x.re * x.re)), kTiny);
      return min_number(slope, std::sqrt(2.0 * d));
    }
    case ExprFunc::Atan:
      return d / (x.re * x.re + 1.0);
    case ExprFunc::Exp:
      return d * r_size;
    case ExprFunc::Expm1:
      return d * max_number(r_size + 1.0, libm_exp(x.re));
    case ExprFunc::Log:
      return d / modulus(value_of(x));
    case ExprFunc::Log1p:
      return d / max_number(std::fabs(x.re + 1.0), kTiny);
    case ExprFunc::Sinh:
    case ExprFunc::Cosh:
      return d * libm_cosh(x.re);
    case ExprFunc::LambertW0:
    case ExprFunc::LambertWm1: {
      // W' = 1 / ((W + 1) e^W) is unbounded at the branch point, where W moves by about sqrt(2 e d).
      double slope = d / max_number(std::fabs((r.re + 1.0) * libm_exp(r.re)), kTiny);
      return min_number(slope, std::sqrt(kTwoE * d));
    }
  }
  return kInfinity;
}

ExprResult<ExprBounded> bounded_call(const ExprTree& tree, const EvalEnv& env) {
  if (tree.children.empty()) {
    return std::unexpected("bad " + std::string(expr_func_name(tree.func)) + " arguments");
  }
  ExprResult<ExprBounded> argument = expr_eval_bounded(tree.children.front(), env);
  if (!argument) return argument;
  ExprResult<ExprComplex> value = expr_eval_complex(tree, env);
  if (!value) return std::unexpected(std::move(value.error()));
  double spread = call_spread(tree.func, *argument, *value, argument->bound);
  return with_bound(*value, spread + kCallRounding * modulus(*value));
}

}  // namespace

ExprResult<ExprBounded> expr_eval_bounded(const ExprTree& tree, const EvalEnv& env) {
  switch (tree.kind) {
    case ExprKind::Number:
    case ExprKind::Quotient:
    case ExprKind::ComplexConst:
    case ExprKind::Symbol:
      return bounded_leaf(tree, env);
    case ExprKind::Sum:
      return bounded_sum(tree, env);
    case ExprKind::Product:
      return bounded_product(tree, env);
    case ExprKind::Power:
      return bounded_power(tree, env);
    case ExprKind::Call:
      return bounded_call(tree, env);
  }
  return std::unexpected(std::string("unknown expression node"));
}

}  // namespace qv::expr
