// Ordering: exact where a BigInt or Fraction is involved, through doubles otherwise; texts by
// bytes, sequences element by element, sets by inclusion.
#include "py/compare.hpp"

#include <cmath>

#include "py/iter.hpp"
#include "py/work.hpp"

namespace qv::py {
namespace {

// A NaN on either side would come out as Equal here, so callers rule it out first.
Ordering compare_doubles(double x, double y) {
  return x < y ? Ordering::Less : x > y ? Ordering::Greater : Ordering::Equal;
}

// The first position where py_eq fails decides, through py_cmp on that pair; with no such position
// the shorter sequence is Less. So [1, 2] against [1, 3, 0] is Less at index 1, and [1, 2] against
// [1, 2, 0] is Less by length. Elements after the deciding pair are not looked at, so they cannot
// cause an error.
PyResultOf<Ordering> compare_sequences(const Value& a, const Value& b) {
  // Nested sequences come back here through py_cmp, and a List may hold itself; the guard turns
  // runaway depth into an error and must live until the return.
  NestingGuard guard;
  if (!guard.ok()) return std::unexpected(nesting_error());
  auto xs = py_iter_collect(a);
  if (!xs) return std::unexpected(xs.error());
  auto ys = py_iter_collect(b);
  if (!ys) return std::unexpected(ys.error());
  std::size_t n = std::min(xs->size(), ys->size());
  for (std::size_t i = 0; i < n; ++i)
    if (!py_eq((*xs)[i], (*ys)[i])) return py_cmp((*xs)[i], (*ys)[i]);
  return compare_doubles(static_cast<double>(xs->size()), static_cast<double>(ys->size()));
}

bool is_set(const Value& v) { return v.is(ValueKind::Set); }

}  // namespace

PyResultOf<Ordering> py_cmp(const Value& a, const Value& b) {
  ValueKind ka = a.kind(), kb = b.kind();
  // Compared as integers because doubles would merge neighbours such as 2^53 and 2^53 + 1.
  if (is_small_int_kind(ka) && is_small_int_kind(kb)) {
    std::int64_t x = small_int_of(a), y = small_int_of(b);
    return x < y ? Ordering::Less : x > y ? Ordering::Greater : Ordering::Equal;
  }
  if (ka == ValueKind::Mpf || kb == ValueKind::Mpf) {
    Ordering o = mpf_cmp(a, b);
    if (o == Ordering::Unordered) return std::unexpected(unsupported_error("nan or not a number"));
    return o;
  }
  // An Expr has no exact rational form, so even against a BigInt it skips this branch and is read
  // as a double at the end.
  bool any_expr = ka == ValueKind::Expr || kb == ValueKind::Expr;
  if (!any_expr && (ka == ValueKind::BigInt || kb == ValueKind::BigInt || ka == ValueKind::Fraction ||
                    kb == ValueKind::Fraction)) {
    auto o = num_cmp_exact(a, b);
    if (o && *o == Ordering::Unordered) return std::unexpected(unsupported_error("nan"));
    return o;
  }
  // Outside the real numbers only two texts, two Lists or two Tuples have an order; a List against
  // a Tuple is an error.
  if (!any_expr && !(is_real_kind(ka) && is_real_kind(kb))) {
    if (ka == ValueKind::Str && kb == ValueKind::Str) {
      int c = str_view(a).compare(str_view(b));  // char_traits<char> compares as unsigned bytes
      return c < 0 ? Ordering::Less : c > 0 ? Ordering::Greater : Ordering::Equal;
    }
    if ((ka == ValueKind::List && kb == ValueKind::List) || (ka == ValueKind::Tuple && kb == ValueKind::Tuple))
      return compare_sequences(a, b);
    return std::unexpected(type_error("'<' not supported"));
  }
  // Rounding applies from here on: the Int 2^53 + 1 against the Float 2^53 gives Equal.
  auto x = py_as_f64(a);
  if (!x) return std::unexpected(x.error());
  auto y = py_as_f64(b);
  if (!y) return std::unexpected(y.error());
  if (std::isnan(*x) || std::isnan(*y)) return std::unexpected(unsupported_error("nan"));
  return compare_doubles(*x, *y);
}

PyResultOf<bool> py_lt(const Value& a, const Value& b) {
  if (!work_step()) return std::unexpected(work_limit_error());
  if (is_set(a) || is_set(b)) {
    if (!(is_set(a) && is_set(b))) return std::unexpected(unsupported_operand("<"));
    // A proper subset, so {1} < {1, 2} holds but {1, 2} < {1, 2} does not. Two sets can fail both
    // < and its reverse without being equal.
    return set_is_subset(a, b) && !set_is_subset(b, a);
  }
  ValueKind ka = a.kind(), kb = b.kind();
  // Unordered is simply not Less, so the answer is false where py_cmp would return an error.
  if (ka == ValueKind::Mpf || kb == ValueKind::Mpf) return mpf_cmp(a, b) == Ordering::Less;
  // BigInt stays out because its conversion can overflow and the results below are dereferenced
  // unchecked; py_cmp compares it exactly instead.
  if (is_real_kind(ka) && is_real_kind(kb) && (ka == ValueKind::Float || kb == ValueKind::Float) &&
      ka != ValueKind::BigInt && kb != ValueKind::BigInt)
    return *py_as_f64(a) < *py_as_f64(b);  // NaN makes it false
  auto o = py_cmp(a, b);
  if (!o) return std::unexpected(o.error());
  return *o == Ordering::Less;
}

PyResultOf<bool> py_le(const Value& a, const Value& b) {
  if (!work_step()) return std::unexpected(work_limit_error());
  if (is_set(a) || is_set(b)) {
    if (!(is_set(a) && is_set(b))) return std::unexpected(unsupported_operand("<="));
    return set_is_subset(a, b);
  }
  ValueKind ka = a.kind(), kb = b.kind();
  auto doubles_way = [](ValueKind k) {
    return k == ValueKind::Bool || k == ValueKind::Int || k == ValueKind::Float || k == ValueKind::Mpf;
  };
  // Two Mpf values are compared through their nearest doubles here, unlike in py_lt.
  if (doubles_way(ka) && doubles_way(kb) && !(is_small_int_kind(ka) && is_small_int_kind(kb))) {
    // A NaN makes <= false here, whereas the pairs passed on to py_cmp get an error for it.
    auto x = py_as_f64(a);
    if (!x) return std::unexpected(x.error());
    auto y = py_as_f64(b);
    if (!y) return std::unexpected(y.error());
    return *x <= *y;
  }
  auto o = py_cmp(a, b);
  if (!o) return std::unexpected(o.error());
  // Testing for "not Greater" is enough because py_cmp turns Unordered into an error and never
  // returns it.
  return *o != Ordering::Greater;
}

// Both arguments must already be known to be Sets, as py_lt and py_le check. Each element of a is
// searched linearly in b, so the cost grows with the product of the sizes; an empty a is a subset
// of any b.
bool set_is_subset(const Value& a, const Value& b) {
  SharedBorrow ba(seq_record(a)), bb(seq_record(b));
  for (const Value& x : seq_record(a).items) {
    bool found = false;
    for (const Value& y : seq_record(b).items)
      if (py_eq(x, y)) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

bool py_is(const Value& a, const Value& b) {
  switch (a.kind()) {
    case ValueKind::None: return b.is(ValueKind::None);
    case ValueKind::Bool: return b.is(ValueKind::Bool) && b.flag() == a.flag();
    // Two Ints holding 256 are identical, two holding 257 are not.
    case ValueKind::Int:
      // The reference implementation caches the small integers -5 to 256.
      return b.is(ValueKind::Int) && b.int_value() == a.int_value() && a.int_value() >= -5 && a.int_value() <= 256;
    case ValueKind::Str:
    case ValueKind::List:
    case ValueKind::Tuple:
    case ValueKind::Dict:
    case ValueKind::Set: return same_record(a, b);
    default: return false;
  }
}

PyResultOf<bool> py_contains(const Value& container, const Value& item) {
  if (container.is(ValueKind::Str)) {
    if (!item.is(ValueKind::Str)) return std::unexpected(type_error("a str is required"));
    return str_view(container).find(str_view(item)) != std::string_view::npos;
  }
  if (container.is(ValueKind::Dict)) {
    DictRecord& d = dict_record(container);
    SharedBorrow borrow(d);
    // Only keys are compared; a value stored in the Dict does not count as contained.
    for (const auto& entry : d.items)
      if (py_eq(entry.first, item)) return true;
    return false;
  }
  auto items = py_iter_collect(container);
  if (!items) return std::unexpected(items.error());
  for (const Value& element : *items)
    if (py_eq(element, item)) return true;
  return false;
}

}  // namespace qv::py
