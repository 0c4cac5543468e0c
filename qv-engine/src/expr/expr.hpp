// Expression trees of the engine pack: the node record, the reader from the pack's JSON, the
// complex evaluator, the bounded evaluator, the order-of-magnitude and sign estimators and the
// real Lambert W. Every operation is a pure function of its arguments; failures are texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/json.hpp"

namespace qv::expr {

enum class ExprKind : std::uint8_t { Number, Quotient, ComplexConst, Symbol, Sum, Product, Power, Call };

// Function codes 0 to 15 in this order; the two Lambert W codes carry the branch (0 and -1).
enum class ExprFunc : std::uint8_t {
  Sin, Cos, Tan, Asin, Acos, Atan, Exp, Expm1, Log, Log1p, Abs, Sinh, Cosh, Tanh, LambertW0, LambertWm1
};

// The function's name as the pack writes it ("LambertW" for both branches).
std::string_view expr_func_name(ExprFunc func);

// One node, owning its subtrees. Which fields mean something depends on kind:
//   Number        x the value
//   Quotient      x / y, kept as a pair so that an exponent of exactly 1/3 or -1/3 is recognisable
//   ComplexConst  x + y i
//   Symbol        name
//   Sum           children are the terms (possibly none)
//   Product       children are the factors (possibly none)
//   Power         children are exactly {base, exponent}
//   Call          func and children, the arguments; only the first is evaluated (a Lambert W call
//                 keeps its branch node as a second argument, which nothing reads)
// The reader never makes a Power without two children or a Call without an argument; the
// evaluators still check, so a tree built by hand cannot make them read past a list.
struct ExprTree {
  ExprKind kind = ExprKind::Number;
  ExprFunc func = ExprFunc::Sin;
  double x = 0.0;
  double y = 0.0;
  std::string name;
  std::vector<ExprTree> children;

  bool operator==(const ExprTree&) const = default;
};

ExprTree expr_number(double value);
ExprTree expr_quotient(double numerator, double denominator);
ExprTree expr_complex_const(double re, double im);
ExprTree expr_symbol(std::string name);
ExprTree expr_sum(std::vector<ExprTree> terms);
ExprTree expr_product(std::vector<ExprTree> factors);
ExprTree expr_power(ExprTree base, ExprTree exponent);
ExprTree expr_call(ExprFunc func, std::vector<ExprTree> arguments);

// Hashing by text, so that a lookup with a std::string_view builds no string.
struct EvalEnvHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// Symbol name to its real value; owned by the caller and only read here.
using EvalEnv = std::unordered_map<std::string, double, EvalEnvHash, std::equal_to<>>;

template <typename T>
using ExprResult = std::expected<T, std::string>;

struct ExprComplex {
  double re = 0.0;
  double im = 0.0;
  bool operator==(const ExprComplex&) const = default;
};

// A value with a non-negative absolute error bound on it.
struct ExprBounded {
  double re = 0.0;
  double im = 0.0;
  double bound = 0.0;
};

// The real parts and the bounds of a list of terms, each summed.
struct ExprSumAt {
  double sum = 0.0;
  double bound = 0.0;
};

// Reading. node may be null (an absent member), which fails as a node that is no object. Lists too
// short to hold what their node needs are refused rather than read past: "bad quotient" for a "q"
// list and "bad complex" for a "c" list of fewer than two elements, "bad power" for fewer than two
// "^" operands, "bad " + name + " arguments" for a call with an empty argument list.
ExprResult<ExprTree> expr_from_json(const json::JsonValue* node);
ExprResult<ExprTree> expr_from_json(const json::JsonValue& node);
// The elements in order; the first error wins.
ExprResult<std::vector<ExprTree>> expr_list_from_json(std::span<const json::JsonValue> items);
// A value that must be a list ("bad list" otherwise, null included), read by expr_list_from_json.
ExprResult<std::vector<ExprTree>> expr_operand_list(const json::JsonValue* value);

// Evaluation: the first error anywhere in the tree is the result.
ExprResult<ExprComplex> expr_eval_complex(const ExprTree& tree, const EvalEnv& env);
ExprResult<ExprBounded> expr_eval_bounded(const ExprTree& tree, const EvalEnv& env);
// The real branch 0 (lower false) or -1 (lower true) of W.
ExprResult<double> lambert_w_real(double x, bool lower);

// Estimators: none where the value or its order cannot be told.
std::optional<double> expr_log10_abs(const ExprTree& tree, const EvalEnv& env);
std::optional<double> expr_log10_magnitude(const ExprTree& tree, const EvalEnv& env);
bool expr_magnitude_reliable(const ExprTree& tree, const EvalEnv& env);
bool expr_value_reliable(const ExprTree& tree, const EvalEnv& env);
std::optional<double> expr_sign(const ExprTree& tree, const EvalEnv& env);  // +1 or -1
bool expr_contains_log1p(const ExprTree& tree);
// The terms evaluated with symbol set to value (over a copy of env); none as soon as a term fails
// or is not a finite real number.
std::optional<ExprSumAt> expr_sum_at(std::span<const ExprTree> terms, const EvalEnv& env,
                                     std::string_view symbol, double value);

}  // namespace qv::expr
