// Reading expression trees from the pack's JSON nodes. The members of a node are tried in a fixed
// order and the first that applies decides; reading stops at the first bad node.
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "expr/expr.hpp"
#include "num/decimal.hpp"
#include "num/parse_float.hpp"

namespace qv::expr {

namespace {

using json::JsonValue;

struct NamedFunc {
  std::string_view name;
  ExprFunc func;
};

// Matched exactly, case included; LambertW names branch 0 until its branch node says otherwise.
constexpr std::array<NamedFunc, 15> kCallNames = {{
    {"sin", ExprFunc::Sin},     {"cos", ExprFunc::Cos},     {"tan", ExprFunc::Tan},
    {"asin", ExprFunc::Asin},   {"acos", ExprFunc::Acos},   {"atan", ExprFunc::Atan},
    {"exp", ExprFunc::Exp},     {"expm1", ExprFunc::Expm1}, {"log", ExprFunc::Log},
    {"log1p", ExprFunc::Log1p}, {"Abs", ExprFunc::Abs},     {"sinh", ExprFunc::Sinh},
    {"cosh", ExprFunc::Cosh},   {"tanh", ExprFunc::Tanh},   {"LambertW", ExprFunc::LambertW0},
}};

std::optional<ExprFunc> find_func(std::string_view name) {
  for (const NamedFunc& entry : kCallNames) {
    if (entry.name == name) return entry.func;
  }
  return std::nullopt;
}

// A JSON number whose text reads as a finite double; 1e999 does not, 1e-999 reads as 0.
std::optional<double> finite_number(const JsonValue& value) {
  if (!value.is_number()) return std::nullopt;
  std::optional<double> parsed = num::coerce_parse_float(value.number_text());
  if (!parsed || !std::isfinite(*parsed)) return std::nullopt;
  return parsed;
}

double number_or(const JsonValue& value, double fallback) { return finite_number(value).value_or(fallback); }

// The value in positional decimal with the shortest round-trip digits and no exponent or trailing
// ".0": 2 gives "2", 0.5 gives "0.5", 1e-7 gives "0.0000001".
std::string plain_decimal(double value) {
  if (value == 0.0) return "0";
  std::string text = value < 0.0 ? "-" : "";
  num::DecimalDigits decimal = num::num_decimal_shortest(std::fabs(value));
  std::string_view digits = decimal.digits();
  int exponent = decimal.exponent;
  if (exponent < 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text += digits;
    return text;
  }
  std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) {
    text += digits;
    text.append(whole - digits.size(), '0');
  } else {
    text += digits.substr(0, whole);
    text += '.';
    text += digits.substr(whole);
  }
  return text;
}

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// The branch of a LambertW call, read from its argument list before the arguments themselves.
ExprResult<ExprFunc> lambert_branch(const JsonValue& arguments) {
  std::span<const JsonValue> items = arguments.is_array() ? arguments.items() : std::span<const JsonValue>{};
  if (!arguments.is_array() || items.empty() || items.size() > 2) return fail("bad LambertW arguments");
  if (items.size() == 1) return ExprFunc::LambertW0;
  const JsonValue* marker = items[1].is_object() ? items[1].find("n") : nullptr;
  std::optional<double> branch = marker != nullptr ? finite_number(*marker) : std::nullopt;
  if (!branch) return fail("bad LambertW branch");
  if (*branch == 0.0) return ExprFunc::LambertW0;
  if (*branch == -1.0) return ExprFunc::LambertWm1;
  return fail("unsupported LambertW branch " + plain_decimal(*branch));
}

ExprResult<ExprTree> read_call(const JsonValue& name_member, const JsonValue& arguments_member) {
  std::string name = name_member.is_string() ? name_member.as_string() : std::string();
  std::optional<ExprFunc> func = find_func(name);
  if (!func) return fail("unsupported function " + name);
  if (*func == ExprFunc::LambertW0) {
    ExprResult<ExprFunc> branch = lambert_branch(arguments_member);
    if (!branch) return std::unexpected(std::move(branch.error()));
    func = *branch;
  }
  ExprResult<std::vector<ExprTree>> arguments = expr_operand_list(&arguments_member);
  if (!arguments) return std::unexpected(std::move(arguments.error()));
  // A call without arguments has no value; refusing it here keeps every evaluator total.
  if (arguments->empty()) return fail("bad " + name + " arguments");
  return expr_call(*func, std::move(*arguments));
}

}  // namespace

ExprResult<ExprTree> expr_from_json(const JsonValue& node) { return expr_from_json(&node); }

ExprResult<ExprTree> expr_from_json(const JsonValue* node) {
  if (node == nullptr || !node->is_object()) return fail("an expression node must be an object");

  if (const JsonValue* number = node->find("n")) {
    std::optional<double> value = finite_number(*number);
    if (!value) return fail("bad number");
    return expr_number(*value);
  }
  if (const JsonValue* constant = node->find("k"); constant != nullptr && constant->is_string()) {
    const std::string& name = constant->as_string();
    // The doubles nearest e and pi, written out so that nothing depends on a library constant.
    if (name == "e") return expr_number(2.718281828459045);
    if (name == "pi") return expr_number(3.141592653589793);
    return fail("unknown constant " + name);
  }
  if (const JsonValue* quotient = node->find("q"); quotient != nullptr && quotient->is_array()) {
    std::span<const JsonValue> items = quotient->items();
    if (items.size() < 2) return fail("bad quotient");
    return expr_quotient(number_or(items[0], 0.0), number_or(items[1], 1.0));
  }
  if (const JsonValue* complex = node->find("c")) {
    if (!complex->is_array() || complex->items().size() < 2) return fail("bad complex");
    std::span<const JsonValue> items = complex->items();
    return expr_complex_const(number_or(items[0], 0.0), number_or(items[1], 0.0));
  }
  if (const JsonValue* symbol = node->find("s")) {
    if (!symbol->is_string()) return fail("bad symbol");
    return expr_symbol(symbol->as_string());
  }
  if (const JsonValue* terms = node->find("+")) {
    ExprResult<std::vector<ExprTree>> list = expr_operand_list(terms);
    if (!list) return std::unexpected(std::move(list.error()));
    return expr_sum(std::move(*list));
  }
  if (const JsonValue* factors = node->find("*")) {
    ExprResult<std::vector<ExprTree>> list = expr_operand_list(factors);
    if (!list) return std::unexpected(std::move(list.error()));
    return expr_product(std::move(*list));
  }
  if (const JsonValue* power = node->find("^")) {
    // Every element is read (and may fail) before the count is checked; only the last two count.
    ExprResult<std::vector<ExprTree>> list = expr_operand_list(power);
    if (!list) return std::unexpected(std::move(list.error()));
    if (list->size() < 2) return fail("bad power");
    std::size_t last = list->size() - 1;
    return expr_power(std::move((*list)[last - 1]), std::move((*list)[last]));
  }
  const JsonValue* name = node->find("f");
  const JsonValue* arguments = node->find("a");
  if (name != nullptr && arguments != nullptr) return read_call(*name, *arguments);
  return fail("unknown expression node");
}

ExprResult<std::vector<ExprTree>> expr_list_from_json(std::span<const JsonValue> items) {
  std::vector<ExprTree> trees;
  trees.reserve(items.size());
  for (const JsonValue& item : items) {
    ExprResult<ExprTree> tree = expr_from_json(item);
    if (!tree) return std::unexpected(std::move(tree.error()));
    trees.push_back(std::move(*tree));
  }
  return trees;
}

ExprResult<std::vector<ExprTree>> expr_operand_list(const JsonValue* value) {
  if (value == nullptr || !value->is_array()) return fail("bad list");
  return expr_list_from_json(value->items());
}

}  // namespace qv::expr
