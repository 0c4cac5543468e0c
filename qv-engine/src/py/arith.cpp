// + - * / and unary minus. Each operator tries its paths in a fixed order; the first that takes
// the operands decides. Two Bool/Int operands and two Floats never allocate.
#include "py/arith.hpp"

#include <cmath>

#include "py/iter.hpp"
#include "py/work.hpp"

namespace qv::py {
namespace {

// Computes the binary operators and unary minus on Values of mixed kinds. The public binary
// operators enter through counted_arith or counted_truediv, which charge a work step before arith
// or truediv looks at the operands. Those two run down a chain of paths by operand kind; a path
// that cannot convert both operands lets the pair fall through, and a pair that none takes ends as
// an unsupported operand. Division has its own chain because integers divide to a Float and a zero
// divisor is an error.
enum class Op { Add, Sub, Mul };

constexpr std::string_view op_text(Op op) { return op == Op::Add ? "+" : op == Op::Sub ? "-" : "*"; }

// An empty result means that no hook took the pair, and the caller goes on to its own paths. When
// the Mpf hook declines, a pair with an Expr or Poly still reaches the pysym hook. A Complex
// operand keeps the pair from the Mpf hook.
std::optional<PyResult> extension_path(const Value& a, const Value& b, std::string_view op) {
  const ExtensionPaths& ext = extension_paths();
  ValueKind ka = a.kind(), kb = b.kind();
  if ((ka == ValueKind::Mpf || kb == ValueKind::Mpf) && ka != ValueKind::Complex && kb != ValueKind::Complex &&
      ext.mpf_binary_op)
    if (auto r = ext.mpf_binary_op(a, b, op)) return r;
  if ((ka == ValueKind::Expr || kb == ValueKind::Expr || ka == ValueKind::Poly || kb == ValueKind::Poly) &&
      ext.pysym_binary_op)
    if (auto r = ext.pysym_binary_op(a, b, op)) return r;
  return std::nullopt;
}

Value small_int_result(Op op, std::int64_t x, std::int64_t y) {
  std::int64_t r;
  bool overflow = op == Op::Add   ? __builtin_add_overflow(x, y, &r)
                  : op == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                  : __builtin_mul_overflow(x, y, &r);
  // On overflow r holds only the wrapped low 64 bits, so the operation is done again in GMP:
  // INT64_MAX + 1 is 9223372036854775808, which no int64 holds.
  if (!overflow) return Value::int64(r);
  Mpz big(x), other(y);
  if (op == Op::Add) mpz_add(big.get(), big.get(), other.get());
  else if (op == Op::Sub) mpz_sub(big.get(), big.get(), other.get());
  else mpz_mul(big.get(), big.get(), other.get());
  return int_normalise(std::move(big));
}

double float_result(Op op, double x, double y) {
  return op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
}

// Both operands must be a List or a Set, which arith checks before the call. [3, 1, 3, 2] - [2]
// keeps 3, 1, 3, and unique_values then drops the second 3. Two lists also give a Set.
PyResult set_difference(const Value& a, const Value& b) {
  std::vector<Value> left = *py_iter_collect(a);
  std::vector<Value> right = *py_iter_collect(b);
  std::vector<Value> kept;
  for (Value& x : left) {
    bool in_right = false;
    for (const Value& y : right)
      if (py_eq(x, y)) {
        in_right = true;
        break;
      }
    if (!in_right) kept.push_back(std::move(x));
  }
  return make_set(unique_values(std::move(kept)));
}

bool is_list_or_set(const Value& v) { return v.is(ValueKind::List) || v.is(ValueKind::Set); }

// An empty text or list repeated any number of times is empty at once: the count alone never
// costs time.
PyResult repeat(const Value& seq, std::int64_t n) {
  std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (seq.is(ValueKind::Str)) {
    std::string_view text = str_view(seq);
    if (text.empty()) return make_str({});
    // Dividing the limit avoids a product text.size() * count that could wrap around; the empty
    // text has already returned, so the divisor is not zero. A count of zero or less became 0
    // above and gives an empty text.
    if (count > kMaxBuildSize / text.size())
      return std::unexpected(unsupported_error(std::string(kBeyondSizeLimit)));
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += text;
    return make_str(out);
  }
  std::vector<Value> items = *py_iter_collect(seq);
  if (items.empty()) return make_list();
  if (count > kMaxBuildSize / 16 / items.size())
    return std::unexpected(unsupported_error(std::string(kBeyondSizeLimit)));
  std::vector<Value> out;
  out.reserve(items.size() * count);
  for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), items.begin(), items.end());
  return make_list(std::move(out));
}

// Concatenation needs both sides of the same kind, so a List plus a Tuple is not taken here. An
// empty result leaves the pair to the caller.
std::optional<PyResult> sequence_path(Op op, const Value& a, const Value& b) {
  ValueKind ka = a.kind(), kb = b.kind();
  if (op == Op::Add && ka == kb) {
    if (ka == ValueKind::Str) {
      std::string_view x = str_view(a), y = str_view(b);
      if (x.size() + y.size() > kMaxBuildSize) return std::unexpected(unsupported_error(std::string(kBeyondSizeLimit)));
      std::string out;
      out.reserve(x.size() + y.size());
      out.append(x).append(y);
      return make_str(out);
    }
    if (ka == ValueKind::List || ka == ValueKind::Tuple) {
      std::vector<Value> out = *py_iter_collect(a);
      std::vector<Value> tail = *py_iter_collect(b);
      out.insert(out.end(), tail.begin(), tail.end());
      return ka == ValueKind::List ? make_list(std::move(out)) : make_tuple(std::move(out));
    }
  }
  if (op == Op::Mul) {
    // The count must be an Int: a Bool count and Tuple repetition are not accepted.
    auto is_repeatable = [](ValueKind k) { return k == ValueKind::Str || k == ValueKind::List; };
    if (is_repeatable(ka) && kb == ValueKind::Int) return repeat(a, b.int_value());
    if (ka == ValueKind::Int && is_repeatable(kb)) return repeat(b, a.int_value());
  }
  return std::nullopt;
}

// An operand's exact value: a Fraction's own, borrowed, or an integer's, converted into `converted`.
const Rational* exact_operand(const Value& v, std::optional<Rational>& converted) {
  if (v.is(ValueKind::Fraction)) return &fraction_value(v);
  // The returned pointer leads into `converted`, so the caller must keep that optional alive while
  // it uses the pointer; null means that no exact value was found.
  converted = py_as_exact(v);
  return converted ? &*converted : nullptr;
}

// Steps 2 to 12 of + - *; the work step is already counted.
PyResult arith(Op op, const Value& a, const Value& b);

PyResult counted_arith(Op op, const Value& a, const Value& b) {
  if (!work_step()) return std::unexpected(work_limit_error());
  return arith(op, a, b);
}

PyResult arith(Op op, const Value& a, const Value& b) {
  ValueKind ka = a.kind(), kb = b.kind();
  // Fast paths that no earlier path could take.
  if (ka == ValueKind::Int && kb == ValueKind::Int) return small_int_result(op, a.int_value(), b.int_value());
  if (ka == ValueKind::Float && kb == ValueKind::Float)
    return Value::float64(float_result(op, a.float_value(), b.float_value()));

  // The optional holds a PyResult, so an error from a hook is returned as the answer instead of
  // letting a later path try.
  if (auto r = extension_path(a, b, op_text(op))) return std::move(*r);
  if (op == Op::Sub && is_list_or_set(a) && is_list_or_set(b)) return set_difference(a, b);
  if (is_small_int_kind(ka) && is_small_int_kind(kb)) return small_int_result(op, small_int_of(a), small_int_of(b));
  if (ka == ValueKind::BigInt || kb == ValueKind::BigInt) {
    auto x = py_as_bigint(a), y = py_as_bigint(b);
    if (x && y) {
      Mpz r;
      if (op == Op::Add) mpz_add(r.get(), x->get(), y->get());
      else if (op == Op::Sub) mpz_sub(r.get(), x->get(), y->get());
      else {
        // The product's size is known before computing it; refuse it without the work.
        if (x->sign() != 0 && y->sign() != 0 &&
            mpz_sizeinbase(x->get(), 2) + mpz_sizeinbase(y->get(), 2) > kIntSizeGuardBits + 1)
          return std::unexpected(unsupported_error(std::string(kBeyond64Bits)));
        // An m-bit times an n-bit number has m + n - 1 or m + n bits (2 * 2 = 4 takes 3, 3 * 3 = 9
        // takes 4), so the test above refuses only products sure to exceed the guard. Borderline
        // ones are computed and left to int_size_guard.
        mpz_mul(r.get(), x->get(), y->get());
        return int_size_guard(std::move(r));
      }
      return int_normalise(std::move(r));
    }
  }
  if (ka == ValueKind::Complex || kb == ValueKind::Complex) {
    auto x = py_as_complex(a);
    auto y = x ? py_as_complex(b) : std::nullopt;
    if (x && y) {
      auto [ar, ai] = *x;
      auto [br, bi] = *y;
      if (op == Op::Add) return Value::complex(ar + br, ai + bi);
      if (op == Op::Sub) return Value::complex(ar - br, ai - bi);
      return Value::complex(ar * br - ai * bi, ar * bi + ai * br);
    }
  }
  if (ka == ValueKind::Fraction || kb == ValueKind::Fraction) {
    std::optional<Rational> a_converted, b_converted;
    const Rational* x = exact_operand(a, a_converted);
    const Rational* y = exact_operand(b, b_converted);
    if (x && y) {
      if (op == Op::Add) return make_fraction(*x + *y);
      if (op == Op::Sub) return make_fraction(*x - *y);
      return make_fraction(*x * *y);
    }
    // A Float beside a Fraction is not made exact; the Fraction is converted to a double instead.
    // Both operands are then Floats, so the inner call ends at the fast path: 1/2 + 0.25 gives
    // 0.75 and costs two work steps.
    if ((ka == ValueKind::Fraction && kb == ValueKind::Float) || (ka == ValueKind::Float && kb == ValueKind::Fraction)) {
      Value fa = Value::float64(*py_as_f64(a)), fb = Value::float64(*py_as_f64(b));
      return counted_arith(op, fa, fb);  // a full operator call: it counts its own step
    }
  }
  if (auto r = sequence_path(op, a, b)) return std::move(*r);
  if (is_real_kind(ka) && is_real_kind(kb)) {
    auto x = py_as_f64(a);
    if (!x) return std::unexpected(x.error());
    auto y = py_as_f64(b);
    if (!y) return std::unexpected(y.error());
    return Value::float64(float_result(op, *x, *y));
  }
  return std::unexpected(unsupported_operand(op_text(op)));
}

// Smith's complex division; a NaN in the divisor makes both comparisons false.
PyResult complex_divide(double ar, double ai, double br, double bi) {
  // Scaling by the larger part of the divisor avoids br * br + bi * bi, which can overflow even
  // when the quotient is ordinary. (1 + 2i) / (3 + 4i) takes the second branch with r = 0.75 and d
  // = 6.25, giving 2.75 / 6.25 = 0.44 and 0.5 / 6.25 = 0.08.
  double abs_r = std::fabs(br), abs_i = std::fabs(bi);
  if (abs_r >= abs_i) {
    // Here |bi| is no larger than |br|, so br == 0 means that the whole divisor is zero. The other
    // branch needs no such test: there |bi| exceeds |br| and cannot be zero.
    if (br == 0.0) return std::unexpected(zero_division_error());
    double r = bi / br, d = br + bi * r;
    return Value::complex((ar + ai * r) / d, (ai - ar * r) / d);
  }
  if (abs_i >= abs_r) {
    double r = br / bi, d = br * r + bi;
    return Value::complex((ar * r + ai) / d, (ai * r - ar) / d);
  }
  return Value::complex(std::nan(""), std::nan(""));
}

PyResult truediv(const Value& a, const Value& b);

PyResult counted_truediv(const Value& a, const Value& b) {
  if (!work_step()) return std::unexpected(work_limit_error());
  return truediv(a, b);
}

PyResult truediv(const Value& a, const Value& b) {
  ValueKind ka = a.kind(), kb = b.kind();
  if (ka == ValueKind::Float && kb == ValueKind::Float) {
    if (b.float_value() == 0.0) return std::unexpected(zero_division_error());
    return Value::float64(a.float_value() / b.float_value());
  }
  if (auto r = extension_path(a, b, "/")) return std::move(*r);
  if (ka == ValueKind::Complex || kb == ValueKind::Complex) {
    auto x = py_as_complex(a);
    auto y = x ? py_as_complex(b) : std::nullopt;
    if (x && y) return complex_divide(x->first, x->second, y->first, y->second);
  }
  if (ka == ValueKind::Fraction || kb == ValueKind::Fraction) {
    std::optional<Rational> a_converted, b_converted;
    const Rational* x = exact_operand(a, a_converted);
    const Rational* y = exact_operand(b, b_converted);
    if (x && y) {
      if (y->is_zero()) return std::unexpected(zero_division_error());
      return make_fraction(*x / *y);
    }
    if ((ka == ValueKind::Fraction && kb == ValueKind::Float) || (ka == ValueKind::Float && kb == ValueKind::Fraction)) {
      Value fa = Value::float64(*py_as_f64(a)), fb = Value::float64(*py_as_f64(b));
      return counted_truediv(fa, fb);
    }
  }
  if (ka == ValueKind::BigInt || kb == ValueKind::BigInt) {
    auto x = py_as_bigint(a), y = py_as_bigint(b);
    if (x && y) {
      if (y->sign() == 0) return std::unexpected(zero_division_error());
      // Correctly rounded from the exact ratio, not from rounded operands.
      Mpz n(x->get()), d(y->get());
      // The sign moves to the numerator so that ratio_to_double gets a positive denominator: 7 /
      // -2 is passed as -7 / 2.
      if (d.sign() < 0) {
        mpz_neg(n.get(), n.get());
        mpz_neg(d.get(), d.get());
      }
      // Working on the ratio also covers operands past the double range: 2^2000 / 2^1999 is 2.0,
      // though neither operand fits in a double.
      double q = ratio_to_double(n.get(), d.get());
      if (std::isinf(q)) return std::unexpected(overflow_error());
      return Value::float64(q);
    }
  }
  if (is_real_kind(ka) && is_real_kind(kb)) {
    // Int by Int ends here and gives a Float: 7 / 2 is 3.5 and 4 / 2 is 2.0. The divisor is
    // converted and tested first, so a zero divisor is reported ahead of a dividend that cannot be
    // converted.
    auto y = py_as_f64(b);
    if (!y) return std::unexpected(y.error());
    if (*y == 0.0) return std::unexpected(zero_division_error());
    auto x = py_as_f64(a);
    if (!x) return std::unexpected(x.error());
    return Value::float64(*x / *y);
  }
  return std::unexpected(unsupported_operand("/"));
}

}  // namespace

PyResult py_add(const Value& a, const Value& b) { return counted_arith(Op::Add, a, b); }
PyResult py_sub(const Value& a, const Value& b) { return counted_arith(Op::Sub, a, b); }
PyResult py_mul(const Value& a, const Value& b) { return counted_arith(Op::Mul, a, b); }
PyResult py_truediv(const Value& a, const Value& b) { return counted_truediv(a, b); }

// Unlike the binary operators, this charges no work step itself. An Expr or Poly whose hook is not
// set breaks out to the unsupported operand error.
PyResult py_neg(const Value& a) {
  switch (a.kind()) {
    case ValueKind::Bool: return Value::int64(a.flag() ? -1 : 0);
    case ValueKind::Int:
      // Negating INT64_MIN in 64 bits would be signed overflow, which is undefined, so 2^63 is
      // formed in GMP.
      if (a.int_value() == INT64_MIN) {
        Mpz z(a.int_value());
        mpz_neg(z.get(), z.get());
        return int_normalise(std::move(z));
      }
      return Value::int64(-a.int_value());
    case ValueKind::BigInt: {
      Mpz z(bigint_value(a));
      mpz_neg(z.get(), z.get());
      return int_normalise(std::move(z));
    }
    case ValueKind::Float: return Value::float64(-a.float_value());
    case ValueKind::Complex: return Value::complex(-a.re(), -a.im());
    case ValueKind::Fraction: return make_fraction(-fraction_value(a));
    case ValueKind::Expr:
      if (auto* f = extension_paths().pysym_neg) return f(a);
      break;
    case ValueKind::Poly:
      if (auto* f = extension_paths().poly_neg) return f(a);
      break;
    // The result is a Float, not an Mpf, so digits beyond double precision are lost.
    case ValueKind::Mpf: return Value::float64(-mpf_to_f64(a));
    default: break;
  }
  return std::unexpected(unsupported_operand("unary -"));
}

// Each value is compared with the kept ones up to the first match and moved in when none matches:
// 3, 1, 3 becomes 3, 1.
std::vector<Value> unique_values(std::vector<Value> values) {
  std::vector<Value> kept;
  for (Value& v : values) {
    bool seen = false;
    for (const Value& k : kept)
      if (py_eq(k, v)) {
        seen = true;
        break;
      }
    if (!seen) kept.push_back(std::move(v));
  }
  return kept;
}

}  // namespace qv::py
