// Estimators over a tree: its decimal order of magnitude and sign even where the double value
// overflows or underflows, whether those estimates can be trusted, and the sums of terms.
#include <cmath>
#include <limits>

#include "expr/expr.hpp"
#include "expr/expr_complex.hpp"
#include "libm/libm.hpp"

namespace qv::expr {

namespace {

using namespace qv::libm;

// Finds decimal orders and signs by walking the tree, so they survive where the plain double does
// not: products add orders, powers multiply them, and exp divides its argument by ln 10, which
// gives exp(1000) the order 434.29. A sum uses its plain value if finite and otherwise needs one
// dominant term. The reliability checks weigh the bounded evaluator's error against these
// estimates. Nothing is cached, so nested calls evaluate subtrees again, and evaluation errors end
// as an empty result or false, without their text.
constexpr double kLn10 = 2.302585092994046;
// A term more than 17 decimal orders above all others decides a sum's order on its own: the
// others cannot change its first 17 digits, which is all a double holds.
constexpr double kDominantOrders = 17.0;

// The check for an argument lets callers use children.front() directly.
bool is_exp_call(const ExprTree& tree) {
  return tree.kind == ExprKind::Call && tree.func == ExprFunc::Exp && !tree.children.empty();
}

bool finite_parts(ExprComplex z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// The plain value when it is a finite real number.
std::optional<double> finite_real(const ExprTree& tree, const EvalEnv& env) {
  ExprResult<ExprComplex> value = expr_eval_complex(tree, env);
  // A NaN imaginary part is refused too, because NaN != 0.0 is true.
  if (!value || value->im != 0.0 || !std::isfinite(value->re)) return std::nullopt;
  return value->re;
}

std::optional<double> sign_of_value(const ExprTree& tree, const EvalEnv& env) {
  std::optional<double> value = finite_real(tree, env);
  // Zero has no sign here, and that includes -0.0, which compares equal to 0.0.
  if (!value || *value == 0.0) return std::nullopt;
  return *value > 0.0 ? 1.0 : -1.0;
}

std::optional<double> sum_order(const ExprTree& sum, const EvalEnv& env) {
  if (std::optional<double> direct = expr_log10_abs(sum, env)) return direct;
  std::vector<double> orders;
  orders.reserve(sum.children.size());
  for (const ExprTree& term : sum.children) {
    std::optional<double> order = expr_log10_magnitude(term, env);
    // One term of unknown order spoils the sum, since it might be the largest.
    if (!order) return std::nullopt;
    orders.push_back(*order);
  }
  // An empty sum is 0, whose logarithm is minus infinity; returning here also keeps
  // orders[largest] from indexing an empty list.
  if (orders.empty()) return -std::numeric_limits<double>::infinity();
  std::size_t largest = 0;
  for (std::size_t i = 1; i < orders.size(); ++i) {
    if (orders[i] > orders[largest]) largest = i;
  }
  for (std::size_t i = 0; i < orders.size(); ++i) {
    // Orders 434.3 and 390.9 are 43.4 apart, so the first stands for the sum; 434.3 and 430.0 give
    // none, as the terms could still add up or cancel noticeably. The negated test also refuses a
    // NaN difference, such as that of two infinite orders.
    if (i != largest && !(orders[largest] - orders[i] > kDominantOrders)) return std::nullopt;
  }
  return orders[largest];
}

}  // namespace

std::optional<double> expr_log10_abs(const ExprTree& tree, const EvalEnv& env) {
  ExprResult<ExprComplex> value = expr_eval_complex(tree, env);
  if (!value || !finite_parts(*value)) return std::nullopt;
  return libm_log10(detail::modulus(*value));
}

std::optional<double> expr_log10_magnitude(const ExprTree& tree, const EvalEnv& env) {
  switch (tree.kind) {
    case ExprKind::Sum:
      return sum_order(tree, env);
    case ExprKind::Product: {
      // Starting from 0, the order of 1, makes an empty product come out as 1. Two factors of
      // 1e200 give 400, although their plain product overflows.
      double total = 0.0;
      for (const ExprTree& factor : tree.children) {
        std::optional<double> order = expr_log10_magnitude(factor, env);
        if (!order) return std::nullopt;
        total += *order;
      }
      return total;
    }
    case ExprKind::Power: {
      if (tree.children.size() != 2) return std::nullopt;
      // The exponent must be real because only then is the modulus of the power the base's modulus
      // raised to it, so that orders simply multiply: 1e200 cubed has order 600.
      std::optional<double> exponent = finite_real(tree.children[1], env);
      if (!exponent) return std::nullopt;
      std::optional<double> base = expr_log10_magnitude(tree.children[0], env);
      if (!base) return std::nullopt;
      return *exponent * *base;
    }
    case ExprKind::Call:
      if (is_exp_call(tree)) {
        // Only the outermost exp is taken apart; its argument must itself fit a double, so
        // exp(exp(1000)) has no order.
        std::optional<double> argument = finite_real(tree.children.front(), env);
        if (!argument) return std::nullopt;
        return *argument / kLn10;
      }
      return expr_log10_abs(tree, env);
    default:
      return expr_log10_abs(tree, env);
  }
}

bool expr_value_reliable(const ExprTree& tree, const EvalEnv& env) {
  ExprResult<ExprBounded> value = expr_eval_bounded(tree, env);
  // Without these checks an infinite bound beside an infinite value would pass the comparison
  // below.
  if (!value || !std::isfinite(value->re) || !std::isfinite(value->im) || !std::isfinite(value->bound)) {
    return false;
  }
  // An error of at most half the modulus cannot turn a real value's sign. A value of 1 with bound
  // 0.5 passes, while 1 + (-1) fails, being 0 with a positive bound.
  return value->bound <= 0.5 * detail::modulus({value->re, value->im});
}

bool expr_magnitude_reliable(const ExprTree& tree, const EvalEnv& env) {
  switch (tree.kind) {
    case ExprKind::Sum:
      // A good plain value settles the sum even if some small term would not pass on its own.
      if (expr_value_reliable(tree, env)) return true;
      if (!expr_log10_magnitude(tree, env)) return false;
      for (const ExprTree& term : tree.children) {
        if (!expr_magnitude_reliable(term, env)) return false;
      }
      return true;
    case ExprKind::Product:
      for (const ExprTree& factor : tree.children) {
        if (!expr_magnitude_reliable(factor, env)) return false;
      }
      return true;
    case ExprKind::Power: {
      if (tree.children.size() != 2) return false;
      ExprResult<ExprBounded> exponent = expr_eval_bounded(tree.children[1], env);
      if (!exponent || exponent->im != 0.0 || !std::isfinite(exponent->re) || !std::isfinite(exponent->bound)) {
        return false;
      }
      const ExprTree& base = tree.children[0];
      if (!expr_magnitude_reliable(base, env)) return false;
      // With a base of order 3 and an exponent of 1000, an exponent bound of 0.1 moves the order
      // by 0.3 and passes; a bound of 0.2 moves it by 0.6 and fails.
      double base_order = expr_log10_magnitude(base, env).value_or(0.0);
      // The exponent's error moves the order by bound x base order: fine within half an order, or
      // within a billionth of the order itself.
      return exponent->bound * std::fabs(base_order) <=
             detail::max_number(1e-9 * std::fabs(exponent->re * base_order), 0.5);
    }
    case ExprKind::Call:
      if (is_exp_call(tree)) {
        ExprResult<ExprBounded> argument = expr_eval_bounded(tree.children.front(), env);
        if (!argument || argument->im != 0.0 || !std::isfinite(argument->re) || !std::isfinite(argument->bound)) {
          return false;
        }
        // The argument's error divided by ln 10 is the error of the order. For an argument of
        // 1000, a bound of 1 gives 0.43 and passes, a bound of 2 gives 0.87 and fails.
        return argument->bound / kLn10 <= detail::max_number(1e-9 * std::fabs(argument->re / kLn10), 0.5);
      }
      return expr_value_reliable(tree, env);
    default:
      return expr_value_reliable(tree, env);
  }
}

std::optional<double> expr_sign(const ExprTree& tree, const EvalEnv& env) {
  switch (tree.kind) {
    case ExprKind::Sum: {
      if (std::optional<double> direct = sign_of_value(tree, env)) return direct;
      std::optional<double> order = expr_log10_magnitude(tree, env);
      if (!order) return std::nullopt;
      for (const ExprTree& term : tree.children) {
        // Exact equality is intended: a dominated sum returns its largest term's order unchanged,
        // and computing it again gives the same double. For exp(1000) - exp(900) the first term
        // matches and its sign is the answer.
        if (expr_log10_magnitude(term, env) == order) return expr_sign(term, env);
      }
      return std::nullopt;
    }
    case ExprKind::Product: {
      double sign = 1.0;
      // Each factor needs its own sign, so two imaginary factors give none even though their
      // product is real.
      for (const ExprTree& factor : tree.children) {
        std::optional<double> factor_sign = expr_sign(factor, env);
        if (!factor_sign) return std::nullopt;
        sign *= *factor_sign;
      }
      return sign;
    }
    case ExprKind::Power: {
      if (tree.children.size() != 2) return std::nullopt;
      std::optional<double> base = expr_sign(tree.children[0], env);
      if (!base) return std::nullopt;
      if (*base > 0.0) return 1.0;
      // A negative base keeps a sign only under an integer exponent.
      std::optional<double> exponent = finite_real(tree.children[1], env);
      if (!exponent || *exponent != libm_trunc(*exponent)) return std::nullopt;
      // The remainder takes the exponent's sign, so odd exponents give 1 or -1 and even ones a
      // zero of either sign; comparing with 0 handles both. A base of -2 gives -1 for exponent -3
      // and +1 for -4.
      return libm_fmod(*exponent, 2.0) == 0.0 ? 1.0 : -1.0;
    }
    case ExprKind::Call:
      // The argument is not evaluated, so exp(1000) and exp(-1000) both have a sign although their
      // doubles overflow and underflow.
      if (is_exp_call(tree)) return 1.0;
      return sign_of_value(tree, env);
    default:
      return sign_of_value(tree, env);
  }
}

bool expr_contains_log1p(const ExprTree& tree) {
  if (tree.kind == ExprKind::Call && tree.func == ExprFunc::Log1p) return true;
  for (const ExprTree& child : tree.children) {
    if (expr_contains_log1p(child)) return true;
  }
  return false;
}

std::optional<ExprSumAt> expr_sum_at(std::span<const ExprTree> terms, const EvalEnv& env, std::string_view symbol,
                                     double value) {
  EvalEnv at = env;
  // An existing entry has to be assigned, because emplace would leave its old value in place.
  if (auto found = at.find(symbol); found != at.end()) {
    found->second = value;
  } else {
    at.emplace(std::string(symbol), value);
  }
  ExprSumAt total;
  for (const ExprTree& term : terms) {
    ExprResult<ExprBounded> term_value = expr_eval_bounded(term, at);
    // The bound is not tested here, so the total bound can be infinite beside a finite sum, for
    // example after a negative power of a base that may be 0.
    if (!term_value || term_value->im != 0.0 || !std::isfinite(term_value->re)) return std::nullopt;
    total.sum += term_value->re;
    total.bound += term_value->bound;
  }
  return total;
}

}  // namespace qv::expr
