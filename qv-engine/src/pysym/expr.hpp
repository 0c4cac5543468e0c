// The symbolic expression tree: ten immutable node variants, shared by plain (single-thread)
// reference counts, their canonical total order, structural equality and small queries.
// Every Add, Mul, Pow and Func a caller sees comes out of the constructors in construct.hpp and
// functions.hpp, which keep the canonical form; the *_node builders here are theirs alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "py/exact.hpp"

namespace qv::pysym {

using py::Rational;

// The variants in the order of their rank: the canonical order compares ranks first.
enum class ExprKind : std::uint8_t { Number, Pi, E, Symbol, Add, Mul, Pow, Func, ComplexInfinity, NaN };

// The fifteen functions, numbered as printed names are listed in kFuncNames.
enum class FuncKind : std::uint8_t {
  Sin, Cos, Tan, Sec, Csc, Cot, Asin, Acos, Atan, Sinh, Cosh, Tanh, Exp, Log, Abs,
};
inline constexpr std::string_view kFuncNames[] = {
    "sin", "cos", "tan", "sec", "csc", "cot", "asin", "acos", "atan", "sinh", "cosh", "tanh", "exp", "log", "Abs",
};
inline std::string_view func_name(FuncKind kind) { return kFuncNames[static_cast<std::size_t>(kind)]; }

struct ExprNode;

// A handle to one shared, never-changed node. Copying a handle adds one reference; the last
// handle frees the node and, through it, the nodes it holds. Never empty.
class Expr {
 public:
  static Expr number(Rational value);
  static Expr integer(std::int64_t value) { return number(Rational(value)); }
  static Expr pi();
  static Expr e();
  static Expr symbol(std::string_view name);
  static Expr complex_infinity();
  static Expr nan();
  // Raw builders for the constructors: no sorting, no collecting.
  static Expr add_node(std::vector<Expr> terms);
  static Expr mul_node(std::vector<Expr> factors);
  static Expr pow_node(Expr base, Expr exponent);
  static Expr func_node(FuncKind kind, Expr argument);

  Expr(const Expr& other) noexcept;
  Expr(Expr&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  Expr& operator=(const Expr& other) noexcept;
  Expr& operator=(Expr&& other) noexcept;
  ~Expr();

  ExprKind kind() const noexcept;
  bool is(ExprKind k) const noexcept { return kind() == k; }
  // Number
  const Rational& value() const noexcept;
  bool is_number(std::int64_t n) const;  // a Number equal to n
  bool is_zero() const { return is_number(0); }
  // Symbol
  std::string_view name() const noexcept;
  // Add terms, Mul factors
  std::span<const Expr> items() const noexcept;
  // Pow
  const Expr& base() const noexcept;
  const Expr& exponent() const noexcept;
  // Func
  FuncKind func() const noexcept;
  const Expr& arg() const noexcept;

  bool same_node(const Expr& other) const noexcept { return node_ == other.node_; }
  // The levels of nodes from this one down to its deepest leaf: 1 for a leaf.
  std::uint32_t depth() const noexcept;

 private:
  explicit Expr(ExprNode* node) noexcept : node_(node) {}
  // Frees a node whose last handle went, and every node that only it held, with a work list:
  // a chain of a million nested nodes freed by recursion would overflow the stack.
  static void release(ExprNode* node) noexcept;
  ExprNode* node_;
};

// The node: its variant, and the payload that variant uses (children holds the terms of an Add,
// the factors of a Mul, [base, exponent] of a Pow, [argument] of a Func).
struct ExprNode {
  std::uint64_t refs = 1;
  ExprKind kind = ExprKind::Number;
  FuncKind func = FuncKind::Sin;
  std::uint32_t depth = 1;  // 1 + the largest depth of the children
  Rational number;
  std::string name;
  std::vector<Expr> children;
};

// Canonical total order: -1 less, 0 equal, 1 greater.
int pysym_cmp(const Expr& a, const Expr& b);
bool pysym_eq(const Expr& a, const Expr& b);
inline Expr pysym_clone(const Expr& e) { return e; }

// (coefficient, rest): a Number n gives (n, 1); a Mul led by a Number c gives (c, the other
// factor, or a Mul of the others in their order); anything else (1, e).
std::pair<Rational, Expr> pysym_split_coeff(const Expr& e);

// Appends every Symbol name of e not yet in names, depth first, left to right.
void pysym_free_symbols(const Expr& e, std::vector<std::string>& names);
bool pysym_is_constant(const Expr& e);
bool pysym_has_symbol(const Expr& e, std::string_view name);

// A Number that is an integer (denominator 1).
bool is_integer_number(const Expr& e);
// A Number that is an even integer (negative ones included).
bool is_even_integer_number(const Expr& e);

}  // namespace qv::pysym
