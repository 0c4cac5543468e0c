// // and %: one dispatch shared by both operators, machine words for two Bool/Int operands, and the
// float floor division with Python's signs of zeros. An integer quotient rounds toward minus
// infinity, so a non-zero remainder always takes the sign of the divisor.
#include "pyfmt/floordiv.hpp"

#include <cmath>
#include <optional>
#include <string_view>

#include "py/convert.hpp"
#include "py/records.hpp"

namespace qv::pyfmt {
namespace {

using py::Mpz;
using py::Rational;
using py::ValueKind;

enum class Op { FloorDiv, Mod };

constexpr std::string_view op_text(Op op) { return op == Op::FloorDiv ? "//" : "%"; }

PyResult pick(Op op, Value quotient, Value remainder) {
  return op == Op::FloorDiv ? std::move(quotient) : std::move(remainder);
}

PyResult small_int_divmod(Op op, std::int64_t a, std::int64_t b) {
  if (b == 0) return std::unexpected(py::zero_division_error());
  // The one quotient beyond 64 bits: -2^63 // -1 is 2^63.
  if (a == INT64_MIN && b == -1) {
    if (op == Op::Mod) return Value::int64(0);
    Mpz q(a);
    mpz_neg(q.get(), q.get());
    return py::int_normalise(std::move(q));
  }
  std::int64_t q = a / b, r = a % b;  // truncated toward zero; r has the sign of a
  if (r != 0 && (r < 0) != (b < 0)) {
    --q;
    r += b;
  }
  return pick(op, Value::int64(q), Value::int64(r));
}

std::optional<PyResult> bigint_divmod(Op op, const Value& a, const Value& b) {
  auto x = py::py_as_bigint(a), y = py::py_as_bigint(b);
  if (!x || !y) return std::nullopt;
  if (y->sign() == 0) return std::unexpected(py::zero_division_error());
  Mpz r;
  if (op == Op::FloorDiv) mpz_fdiv_q(r.get(), x->get(), y->get());
  else mpz_fdiv_r(r.get(), x->get(), y->get());
  return py::int_normalise(std::move(r));
}

std::optional<PyResult> fraction_divmod(Op op, const Value& a, const Value& b) {
  auto x = py::py_as_exact(a), y = py::py_as_exact(b);
  if (!x || !y) return std::nullopt;
  if (y->is_zero()) return std::unexpected(py::zero_division_error());
  Mpz f = (*x / *y).floor();
  // The quotient is an integer, never a Fraction; the remainder stays a Fraction even when whole.
  if (op == Op::FloorDiv) return py::int_normalise(std::move(f));
  return py::make_fraction(*x - *y * Rational::from_mpz(f.get()));
}

PyResult float_op(Op op, double a, double b) {
  auto r = float_divmod(a, b);
  if (!r) return std::unexpected(r.error());
  return Value::float64(op == Op::FloorDiv ? r->first : r->second);
}

// The kinds the float path reads with py_as_f64; an Mpf is read as a float, and Complex, Expr
// and Poly operands are refused here rather than given paths of their own.
bool is_float_path_kind(ValueKind k) { return py::is_real_kind(k) || k == ValueKind::Mpf; }

PyResult divmod_op(Op op, const Value& a, const Value& b) {
  ValueKind ka = a.kind(), kb = b.kind();
  if (py::is_small_int_kind(ka) && py::is_small_int_kind(kb))
    return small_int_divmod(op, py::small_int_of(a), py::small_int_of(b));
  if (ka == ValueKind::Float && kb == ValueKind::Float) return float_op(op, a.float_value(), b.float_value());
  if (ka == ValueKind::BigInt || kb == ValueKind::BigInt)
    if (auto r = bigint_divmod(op, a, b)) return std::move(*r);
  if (ka == ValueKind::Fraction || kb == ValueKind::Fraction) {
    if (auto r = fraction_divmod(op, a, b)) return std::move(*r);
    if ((ka == ValueKind::Fraction && kb == ValueKind::Float) || (ka == ValueKind::Float && kb == ValueKind::Fraction))
      return float_op(op, *py::py_as_f64(a), *py::py_as_f64(b));
  }
  if (is_float_path_kind(ka) && is_float_path_kind(kb)) {
    auto x = py::py_as_f64(a);
    if (!x) return std::unexpected(x.error());
    auto y = py::py_as_f64(b);
    if (!y) return std::unexpected(y.error());
    return float_op(op, *x, *y);
  }
  return std::unexpected(py::unsupported_operand(op_text(op)));
}

}  // namespace

PyResult py_floordiv(const Value& a, const Value& b) { return divmod_op(Op::FloorDiv, a, b); }
PyResult py_mod(const Value& a, const Value& b) { return divmod_op(Op::Mod, a, b); }

PyResultOf<std::pair<double, double>> float_divmod(double a, double b) {
  if (b == 0.0) return std::unexpected(py::zero_division_error());
  double m = std::fmod(a, b);  // exact, with the sign of a
  double div = (a - m) / b;
  if (m != 0.0) {
    if ((b < 0.0) != (m < 0.0)) {
      m += b;
      div -= 1.0;
    }
  } else {
    m = std::copysign(0.0, b);
  }
  double fl;
  if (div != 0.0) {
    // div is within rounding of a whole number; snap it to the nearest one.
    fl = std::floor(div);
    if (div - fl > 0.5) fl += 1.0;
  } else {
    fl = std::copysign(0.0, a / b);
  }
  return std::pair{fl, m};
}

}  // namespace qv::pyfmt
