// The node builders and the names of the functions a Call node may name.
#include <array>
#include <utility>

#include "expr/expr.hpp"

namespace qv::expr {

namespace {

// Indexed by ExprFunc; the two Lambert W codes share the pack's one name.
constexpr std::array<std::string_view, 16> kFuncNames = {
    "sin", "cos",   "tan", "asin", "acos", "atan", "exp",  "expm1",
    "log", "log1p", "Abs", "sinh", "cosh", "tanh", "LambertW", "LambertW"};

}  // namespace

// The index is unchecked, so a new function code needs its name at the matching position in the
// table.
std::string_view expr_func_name(ExprFunc func) { return kFuncNames[static_cast<std::size_t>(func)]; }

ExprTree expr_number(double value) {
  ExprTree tree;
  tree.kind = ExprKind::Number;
  tree.x = value;
  return tree;
}

// The two numbers stay undivided so that eval_power can recognise an exponent of exactly 1/3 or
// -1/3 and take the real cube root; a zero denominator is accepted here.
ExprTree expr_quotient(double numerator, double denominator) {
  ExprTree tree;
  tree.kind = ExprKind::Quotient;
  tree.x = numerator;
  tree.y = denominator;
  return tree;
}

ExprTree expr_complex_const(double re, double im) {
  ExprTree tree;
  tree.kind = ExprKind::ComplexConst;
  tree.x = re;
  tree.y = im;
  return tree;
}

// Any name is accepted; one without a value fails only at evaluation, when the environment is
// searched.
ExprTree expr_symbol(std::string name) {
  ExprTree tree;
  tree.kind = ExprKind::Symbol;
  tree.name = std::move(name);
  return tree;
}

// An empty list is allowed and evaluates to 0.
ExprTree expr_sum(std::vector<ExprTree> terms) {
  ExprTree tree;
  tree.kind = ExprKind::Sum;
  tree.children = std::move(terms);
  return tree;
}

// An empty list is allowed and evaluates to 1.
ExprTree expr_product(std::vector<ExprTree> factors) {
  ExprTree tree;
  tree.kind = ExprKind::Product;
  tree.children = std::move(factors);
  return tree;
}

// The base must come first, since eval_power reads the children by position.
ExprTree expr_power(ExprTree base, ExprTree exponent) {
  ExprTree tree;
  tree.kind = ExprKind::Power;
  tree.children.reserve(2);
  tree.children.push_back(std::move(base));
  tree.children.push_back(std::move(exponent));
  return tree;
}

// The argument count is not checked here: read_call refuses an empty list, and eval_call evaluates
// only the first argument, a LambertW branch being already held in func.
ExprTree expr_call(ExprFunc func, std::vector<ExprTree> arguments) {
  ExprTree tree;
  tree.kind = ExprKind::Call;
  tree.func = func;
  tree.children = std::move(arguments);
  return tree;
}

}  // namespace qv::expr
