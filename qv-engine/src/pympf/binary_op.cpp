// The big-float path of the arithmetic operators: taken when either operand is an Mpf and neither
// is a Complex; the result is computed at 117 bits and returned as its nearest Float.
#include "pympf/mpf.hpp"

namespace qv::pympf {
namespace {

using py::PyResult;
using py::Value;
using py::ValueKind;

// Below this magnitude an integer exponent is raised by repeated multiplication; the general
// power (and its constants) is left for the rest.
constexpr double kIntegerPowerBound = 1e9;

bool is_finite_zero(mpfr_srcptr x) { return mpfr_zero_p(x) != 0; }

PyResult power(const BigFloat& x, const BigFloat& y) {
  BigFloat out(kOperationPrecision);
  if (mpfr_integer_p(y.get()) && mpfr_cmpabs_ui(y.get(), 1000000000) < 0) {
    const long n = mpfr_get_si(y.get(), MPFR_RNDN);
    if (is_finite_zero(x.get()) && n < 0) return std::unexpected(py::zero_division_error());
    if (n >= 0) {
      mpfr_pow_ui(out.get(), x.get(), static_cast<unsigned long>(n), MPFR_RNDN);
    } else {
      BigFloat positive(kOperationPrecision);
      mpfr_pow_ui(positive.get(), x.get(), static_cast<unsigned long>(-n), MPFR_RNDN);
      mpfr_ui_div(out.get(), 1, positive.get(), MPFR_RNDN);
    }
    return Value::float64(big_float_to_f64(out.get()));
  }
  const bool negative = !mpfr_nan_p(x.get()) && mpfr_sgn(x.get()) < 0;
  if (negative) return std::unexpected(py::unsupported_error("a complex power (mpc) of a negative mpf"));
  if (is_finite_zero(x.get())) {
    const bool negative_exponent = !mpfr_nan_p(y.get()) && mpfr_sgn(y.get()) < 0;
    if (negative_exponent) return std::unexpected(py::zero_division_error());
    return Value::float64(0.0);
  }
  mpf_constants_ensure();
  mpfr_pow(out.get(), x.get(), y.get(), MPFR_RNDN);
  return Value::float64(big_float_to_f64(out.get()));
}

}  // namespace

std::optional<PyResult> mpf_binary_op(const Value& a, const Value& b, std::string_view op) {
  if (!a.is(ValueKind::Mpf) && !b.is(ValueKind::Mpf)) return std::nullopt;
  if (a.is(ValueKind::Complex) || b.is(ValueKind::Complex)) return std::nullopt;
  auto x = to_big_float(a);
  auto y = x ? to_big_float(b) : std::nullopt;
  if (!x || !y) return PyResult(std::unexpected(py::type_error("unsupported operand type(s) for " + std::string(op))));
  BigFloat out(kOperationPrecision);
  if (op == "+") {
    mpfr_add(out.get(), x->get(), y->get(), MPFR_RNDN);
  } else if (op == "-") {
    mpfr_sub(out.get(), x->get(), y->get(), MPFR_RNDN);
  } else if (op == "*") {
    mpfr_mul(out.get(), x->get(), y->get(), MPFR_RNDN);
  } else if (op == "/") {
    if (is_finite_zero(y->get())) return PyResult(std::unexpected(py::zero_division_error()));
    mpfr_div(out.get(), x->get(), y->get(), MPFR_RNDN);
  } else {
    return power(*x, *y);
  }
  return Value::float64(big_float_to_f64(out.get()));
}

}  // namespace qv::pympf
