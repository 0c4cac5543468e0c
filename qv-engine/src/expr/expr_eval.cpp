// The plain evaluator: a tree's value in complex double arithmetic over an environment of real
// symbol values, so that a real formula whose intermediate values leave the real line still has a
// value, and the first error anywhere is the result.
#include <cmath>
#include <utility>

#include "expr/expr.hpp"
#include "expr/expr_complex.hpp"
#include "libm/libm.hpp"

namespace qv::expr {

namespace {

using namespace qv::libm;
using detail::complex_call;
using detail::complex_power;

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

bool is_cube_root_exponent(const ExprTree& exponent) {
  return exponent.kind == ExprKind::Quotient && exponent.y == 3.0 && (exponent.x == 1.0 || exponent.x == -1.0);
}

ExprResult<ExprComplex> eval_power(const ExprTree& tree, const EvalEnv& env) {
  if (tree.children.size() != 2) return fail("bad power");
  const ExprTree& base_node = tree.children[0];
  const ExprTree& exponent_node = tree.children[1];
  ExprResult<ExprComplex> base = expr_eval_complex(base_node, env);
  if (!base) return base;
  // x^(1/3) of a non-negative real x is the real cube root, exact for perfect cubes (8 gives 2),
  // where the general power would give pow(8, 0.333...) and a negative x would stay complex anyway.
  if (is_cube_root_exponent(exponent_node)) {
    if (base->im == 0.0 && base->re >= 0.0) {
      double root = libm_cbrt(base->re);
      return ExprComplex{exponent_node.x == 1.0 ? root : 1.0 / root, 0.0};
    }
    return complex_power(*base, {exponent_node.x / 3.0, 0.0});
  }
  ExprResult<ExprComplex> exponent = expr_eval_complex(exponent_node, env);
  if (!exponent) return exponent;
  return complex_power(*base, *exponent);
}

// log(b^e) of a positive real b and a real e is e ln b, finite where b^e itself overflows
// (log of 10^400 is 400 ln 10).
ExprResult<ExprComplex> eval_log_of_power(const ExprTree& power, const EvalEnv& env) {
  if (power.children.size() != 2) return fail("bad power");
  ExprResult<ExprComplex> base = expr_eval_complex(power.children[0], env);
  if (!base) return base;
  ExprResult<ExprComplex> exponent = expr_eval_complex(power.children[1], env);
  if (!exponent) return exponent;
  if (base->im == 0.0 && base->re > 0.0 && exponent->im == 0.0) {
    return ExprComplex{exponent->re * libm_log(base->re), 0.0};
  }
  return detail::complex_log(complex_power(*base, *exponent));
}

ExprResult<ExprComplex> eval_call(const ExprTree& tree, const EvalEnv& env) {
  if (tree.children.empty()) return fail("bad " + std::string(expr_func_name(tree.func)) + " arguments");
  const ExprTree& argument = tree.children.front();
  if (tree.func == ExprFunc::Log && argument.kind == ExprKind::Power) return eval_log_of_power(argument, env);
  ExprResult<ExprComplex> z = expr_eval_complex(argument, env);
  if (!z) return z;
  switch (tree.func) {
    case ExprFunc::Atan:
      if (z->im != 0.0) return fail("complex atan");
      break;
    case ExprFunc::LambertW0:
    case ExprFunc::LambertWm1: {
      // An imaginary part at the level of rounding noise is taken as 0.
      if (std::fabs(z->im) > detail::max_number(std::fabs(z->re), 1.0) * 1e-12) {
        return fail("LambertW of a complex number");
      }
      ExprResult<double> w = lambert_w_real(z->re, tree.func == ExprFunc::LambertWm1);
      if (!w) return std::unexpected(std::move(w.error()));
      return ExprComplex{*w, 0.0};
    }
    default:
      break;
  }
  return complex_call(tree.func, *z);
}

}  // namespace

ExprResult<ExprComplex> expr_eval_complex(const ExprTree& tree, const EvalEnv& env) {
  switch (tree.kind) {
    case ExprKind::Number:
      return ExprComplex{tree.x, 0.0};
    case ExprKind::Quotient:
      return ExprComplex{tree.x / tree.y, 0.0};
    case ExprKind::ComplexConst:
      return ExprComplex{tree.x, tree.y};
    case ExprKind::Symbol: {
      auto found = env.find(tree.name);
      if (found == env.end()) return fail("no value for " + tree.name);
      return ExprComplex{found->second, 0.0};
    }
    case ExprKind::Sum: {
      ExprComplex total{0.0, 0.0};
      for (const ExprTree& term : tree.children) {
        ExprResult<ExprComplex> value = expr_eval_complex(term, env);
        if (!value) return value;
        total = {total.re + value->re, total.im + value->im};
      }
      return total;
    }
    case ExprKind::Product: {
      ExprComplex total{1.0, 0.0};
      for (const ExprTree& factor : tree.children) {
        ExprResult<ExprComplex> value = expr_eval_complex(factor, env);
        if (!value) return value;
        total = detail::complex_mul(total, *value);
      }
      return total;
    }
    case ExprKind::Power:
      return eval_power(tree, env);
    case ExprKind::Call:
      return eval_call(tree, env);
  }
  return fail("unknown expression node");
}

}  // namespace qv::expr
