// Truth values, the numeric readers, the exact comparison and equality.
#include "py/convert.hpp"

#include <cmath>
#include <limits>

namespace qv::py {

// A function-local static is built on first use, so the table is ready whichever source file asks
// for it first. Readers here test a hook for null before calling it and have a fallback.
ExtensionPaths& extension_paths() noexcept {
  static ExtensionPaths paths;
  return paths;
}

bool py_truthy(const Value& v) {
  switch (v.kind()) {
    case ValueKind::None: return false;
    case ValueKind::Bool: return v.flag();
    case ValueKind::Int: return v.int_value() != 0;
    case ValueKind::BigInt: return true;  // a BigInt is never zero
    // NaN differs from 0.0 and is therefore true, while -0.0 is false.
    case ValueKind::Float: return v.float_value() != 0.0;
    case ValueKind::Complex: return v.re() != 0.0 || v.im() != 0.0;
    case ValueKind::Fraction: return !fraction_value(v).is_zero();
    case ValueKind::Str: return v.second_word() != 0;
    case ValueKind::List:
    case ValueKind::Set: return !seq_record(v).items.empty();
    case ValueKind::Dict: return !dict_record(v).items.empty();
    case ValueKind::Tuple: return !tuple_items(v).empty();
    case ValueKind::Expr:
    case ValueKind::Poly:
    case ValueKind::Mpf:
      // The table is indexed by distance from Expr, which takes slot 0. Reordering ValueKind
      // around Expr, Poly and Mpf would pick the wrong hook or run outside the table.
      if (auto* truthy = extension_paths().truthy[static_cast<std::size_t>(v.kind()) -
                                                  static_cast<std::size_t>(ValueKind::Expr)])
        return truthy(v);
      return true;
    case ValueKind::Function:
    case ValueKind::Pattern:
    case ValueKind::Match: return true;
  }
  return true;
}

PyResultOf<double> py_as_f64(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return v.flag() ? 1.0 : 0.0;
    case ValueKind::Int: return static_cast<double>(v.int_value());
    case ValueKind::BigInt: {
      double d = mpz_to_double(bigint_value(v));
      // A BigInt too large for a double, such as 10^400, is reported as an overflow rather than
      // passed on as infinity.
      if (std::isinf(d)) return std::unexpected(overflow_error());
      return d;
    }
    case ValueKind::Float: return v.float_value();
    case ValueKind::Fraction: return fraction_value(v).to_double();
    case ValueKind::Expr:
      if (auto* f = extension_paths().expr_as_f64) return f(v);
      return std::unexpected(type_error("Cannot convert expression to float"));
    case ValueKind::Mpf: return mpf_to_f64(v);
    default: return std::unexpected(type_error("a number is required"));
  }
}

// Nothing is truncated: the Float 2.0 is a type error. A BigInt gets a different error, since it
// is an integer but one this reader cannot return.
PyResultOf<std::int64_t> py_as_i64(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return v.flag() ? 1 : 0;
    case ValueKind::Int: return v.int_value();
    case ValueKind::BigInt: return std::unexpected(unsupported_error(std::string(kBeyond64Bits)));
    default: return std::unexpected(type_error("an integer is required"));
  }
}

// Real kinds become (x, 0.0). A failed conversion, such as a BigInt overflowing a double, loses
// its error and gives nullopt, so general_eq can go on to its next rule.
std::optional<std::pair<double, double>> py_as_complex(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Complex: return std::pair{v.re(), v.im()};
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Float:
    case ValueKind::Fraction:
    case ValueKind::Mpf:
    case ValueKind::Expr:
      if (auto d = py_as_f64(v)) return std::pair{*d, 0.0};
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<IntView> py_as_bigint(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return IntView(std::int64_t{v.flag()});
    case ValueKind::Int: return IntView(v.int_value());
    case ValueKind::BigInt: return IntView(bigint_value(v));
    default: return std::nullopt;
  }
}

// Floats are left out on purpose of exactness by kind: even 0.5 gives nullopt, and
// read_exact_operand converts them itself.
std::optional<Rational> py_as_exact(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return Rational(std::int64_t{v.flag()});
    case ValueKind::Int: return Rational(v.int_value());
    case ValueKind::BigInt: return Rational::from_mpz(bigint_value(v));
    case ValueKind::Fraction: return fraction_value(v);
    default: return std::nullopt;
  }
}

std::optional<Value> py_as_expr(const Value& v) {
  if (auto* f = extension_paths().py_as_expr) return f(v);
  return std::nullopt;
}

double mpf_to_f64(const Value& v) {
  if (auto* f = extension_paths().mpf_to_f64) return f(v);
  // Without the hook the NaN makes the double comparison in py_le false.
  return std::numeric_limits<double>::quiet_NaN();
}

Ordering mpf_cmp(const Value& a, const Value& b) {
  if (auto* f = extension_paths().mpf_cmp) return f(a, b);
  // Without the hook no Mpf is equal to or less than anything, and py_cmp reports an error.
  return Ordering::Unordered;
}

namespace {

Ordering ordering_of(int c) { return c < 0 ? Ordering::Less : c > 0 ? Ordering::Greater : Ordering::Equal; }

bool is_float_inf(const Value& v) { return v.is(ValueKind::Float) && std::isinf(v.float_value()); }

// An operand of the exact comparison: a rational, or unordered for a NaN.
PyResultOf<std::optional<Rational>> read_exact_operand(const Value& v) {
  if (v.is(ValueKind::Float)) {
    // NaN is a successful but empty result, which keeps it apart from the error given for a
    // non-number.
    if (std::isnan(v.float_value())) return std::optional<Rational>();
    // A finite double is an exact binary fraction, so 0.1 becomes
    // 3602879701896397/36028797018963968 and not 1/10. Infinity has no such ratio and must be
    // handled before this call.
    auto r = float_as_ratio(v.float_value());
    if (!r) return std::unexpected(r.error());
    return std::optional<Rational>(std::move(*r));
  }
  if (auto r = py_as_exact(v)) return std::optional<Rational>(std::move(*r));
  return std::unexpected(unsupported_operand("<"));
}

}  // namespace

// Infinities are settled by sign before any conversion. py_cmp and general_eq call this with a
// BigInt or Fraction on at least one side, so at most one operand is infinite and the order of
// these two tests does not matter to them.
PyResultOf<Ordering> num_cmp_exact(const Value& a, const Value& b) {
  if (is_float_inf(b)) return b.float_value() > 0 ? Ordering::Less : Ordering::Greater;
  if (is_float_inf(a)) return a.float_value() > 0 ? Ordering::Greater : Ordering::Less;
  auto x = read_exact_operand(a);
  if (!x) return std::unexpected(x.error());
  auto y = read_exact_operand(b);
  if (!y) return std::unexpected(y.error());
  // For a NaN, general_eq reads this as not equal and py_cmp turns it into an error.
  if (!*x || !*y) return Ordering::Unordered;
  return ordering_of(compare(**x, **y));
}

namespace {

bool seq_eq(const std::vector<Value>& x, const std::vector<Value>& y) {
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!py_eq(x[i], y[i])) return false;
  return true;
}

bool contains_eq(const std::vector<Value>& items, const Value& v) {
  for (const Value& item : items)
    if (py_eq(v, item)) return true;
  return false;
}

// Insertion order does not matter: {1: 5, 2: 6} equals {2: 6, 1: 5}. Key and value must match
// within the same entry. With equal sizes and distinct keys, checking a against b is enough. The
// scan is quadratic.
bool dict_eq(const DictRecord& a, const DictRecord& b) {
  if (a.items.size() != b.items.size()) return false;
  for (const auto& [key, value] : a.items) {
    bool found = false;
    for (const auto& [k2, v2] : b.items)
      if (py_eq(key, k2) && py_eq(value, v2)) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

// The rules that apply whatever the left operand's kind, in their fixed order.
bool general_eq(const Value& a, const Value& b) {
  ValueKind ka = a.kind(), kb = b.kind();
  // py_eq has already taken a left Mpf, so this completes the rule that an Mpf on either side goes
  // to mpf_cmp.
  if (kb == ValueKind::Mpf) return mpf_cmp(a, b) == Ordering::Equal;
  // Two Polys were settled in py_eq, so this is a mixed pair. Standing before the Expr rule, it
  // makes a Poly unequal to every Expr.
  if (ka == ValueKind::Poly || kb == ValueKind::Poly) return false;
  if (ka == ValueKind::Expr || kb == ValueKind::Expr) {
    auto x = py_as_expr(a), y = py_as_expr(b);
    auto* eq = extension_paths().pysym_eq;
    // A side that cannot be lifted to an expression, or a missing hook, means not equal.
    return x && y && eq && eq(*x, *y);
  }
  if (ka == ValueKind::Dict && kb == ValueKind::Dict) {
    NestingGuard guard;
    // The bool result has no room for an error, so a pair nested too deeply counts as unequal.
    if (!guard.ok()) return false;
    SharedBorrow ba(dict_record(a)), bb(dict_record(b));
    return dict_eq(dict_record(a), dict_record(b));
  }
  if (ka == ValueKind::Complex || kb == ValueKind::Complex) {
    auto x = py_as_complex(a), y = py_as_complex(b);
    // If one side has no complex reading, the later rules decide. A Complex against a BigInt
    // beyond double range then fails in num_cmp_exact, which gives false.
    if (x && y) return x->first == y->first && x->second == y->second;
  }
  if (ka == ValueKind::BigInt || kb == ValueKind::BigInt || ka == ValueKind::Fraction || kb == ValueKind::Fraction) {
    // Exact comparison makes the Fraction 1/10 differ from the Float 0.1. An error, as for a
    // Fraction against a text, also means not equal.
    auto c = num_cmp_exact(a, b);
    return c && *c == Ordering::Equal;
  }
  bool a_num = is_small_int_kind(ka) || ka == ValueKind::Float;
  bool b_num = is_small_int_kind(kb) || kb == ValueKind::Float;
  if (a_num && b_num) {
    if (is_small_int_kind(ka) && is_small_int_kind(kb)) return small_int_of(a) == small_int_of(b);
    // Dereferencing needs no check because py_as_f64 always succeeds for small integers and
    // Floats. Large Ints round first, so the Int 2^53 + 1 equals the Float 2^53.
    return *py_as_f64(a) == *py_as_f64(b);
  }
  // Kinds without a rule end here, such as a List against a Tuple, or a Function even against
  // itself.
  return false;
}

}  // namespace

// The left operand's kind is tried first. A mismatch breaks out instead of returning false,
// because general_eq may still have a rule for the right operand, such as an Mpf or Expr; only
// None answers at once.
bool py_eq(const Value& a, const Value& b) {
  ValueKind ka = a.kind(), kb = b.kind();
  switch (ka) {
    case ValueKind::None: return kb == ValueKind::None;
    case ValueKind::Str:
      if (kb == ValueKind::Str) return str_view(a) == str_view(b);
      break;
    case ValueKind::List:
    case ValueKind::Tuple:
      if (kb == ka) {
        // A List that holds itself would otherwise recurse without end through seq_eq.
        NestingGuard guard;
        if (!guard.ok()) return false;
        if (ka == ValueKind::Tuple) return seq_eq(tuple_items(a), tuple_items(b));
        SharedBorrow ba(seq_record(a)), bb(seq_record(b));
        return seq_eq(seq_record(a).items, seq_record(b).items);
      }
      break;
    case ValueKind::Set:
      if (kb == ValueKind::Set) {
        NestingGuard guard;
        if (!guard.ok()) return false;
        SharedBorrow ba(seq_record(a)), bb(seq_record(b));
        const auto& x = seq_record(a).items;
        const auto& y = seq_record(b).items;
        // Elements of a Set are distinct under py_eq, so with equal sizes one direction of
        // containment is enough, and order plays no part.
        if (x.size() != y.size()) return false;
        for (const Value& item : x)
          if (!contains_eq(y, item)) return false;
        return true;
      }
      break;
    case ValueKind::Poly:
      if (kb == ValueKind::Poly) {
        auto* eq = extension_paths().poly_eq;
        return eq && eq(a, b);
      }
      break;
    case ValueKind::Mpf: return mpf_cmp(a, b) == Ordering::Equal;
    default: break;
  }
  return general_eq(a, b);
}

}  // namespace qv::py
