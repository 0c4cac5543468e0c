// Reading values as big floats, the nearest double of a big float, and comparing them.
#include "pympf/mpf.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "py/exact.hpp"

namespace qv::pympf {
namespace {

using py::Value;
using py::ValueKind;

// Owns this thread's share of MPFR's caches (its constants among them) once it has been touched,
// and frees it when the thread ends.
struct ConstantsCache {
  bool made = false;
  ~ConstantsCache() {
    if (made) mpfr_free_cache();
  }
};

thread_local ConstantsCache mpf_constants;

BigFloat from_decimal(const std::string& text, mpfr_prec_t precision) {
  mpf_constants_ensure();
  BigFloat x(precision);
  mpfr_set_str(x.get(), text.c_str(), 10, MPFR_RNDN);
  return x;
}

// 2**k as an exact double, for |k| within the normal exponents.
double power_of_two(int k) {
  const std::uint64_t bits = static_cast<std::uint64_t>(k + 1023) << 52;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace

void mpf_constants_ensure() { mpf_constants.made = true; }

Value make_mpf(const BigFloat& value) {
  return py::adopt_object(ValueKind::Mpf, std::make_unique<MpfRecord>(value));
}

std::optional<BigFloat> to_big_float(const Value& v) {
  BigFloat x(kOperandPrecision);
  switch (v.kind()) {
    case ValueKind::Bool: mpfr_set_si(x.get(), v.flag() ? 1 : 0, MPFR_RNDN); return x;
    case ValueKind::Int: mpfr_set_si(x.get(), v.int_value(), MPFR_RNDN); return x;
    case ValueKind::BigInt: return from_decimal(py::mpz_decimal_text(py::bigint_value(v)), kOperandPrecision);
    case ValueKind::Float:
      // Both zeros read as zero: the sign of a zero is not kept.
      mpfr_set_d(x.get(), v.float_value() == 0.0 ? 0.0 : v.float_value(), MPFR_RNDN);
      return x;
    case ValueKind::Fraction: {
      const py::Rational& q = py::fraction_value(v);
      BigFloat n = from_decimal(py::mpz_decimal_text(q.numerator().get()), kOperandPrecision);
      BigFloat d = from_decimal(py::mpz_decimal_text(q.denominator().get()), kOperandPrecision);
      mpfr_div(x.get(), n.get(), d.get(), MPFR_RNDN);
      return x;
    }
    case ValueKind::Mpf: return mpf_value(v);
    default: return std::nullopt;
  }
}

// The top bits rounded to 53 (every lower bit sticky), then scaled by the exponent as scalbn
// does: in steps of 2**1023 up or 2**-969 down, then one exact power, so that a value below the
// normal range is rounded a second time, to its subnormal.
double big_float_to_f64(mpfr_srcptr x) {
  if (mpfr_nan_p(x)) return std::numeric_limits<double>::quiet_NaN();
  if (mpfr_inf_p(x)) return mpfr_signbit(x) ? -HUGE_VAL : HUGE_VAL;
  if (mpfr_zero_p(x)) return 0.0;
  mpfr_t rounded;
  mpfr_init2(rounded, 53);
  mpfr_set(rounded, x, MPFR_RNDN);  // may carry into the next binade; the exponent follows
  mpfr_exp_t exponent = 0;
  // mantissa in [2**52, 2**53) as an exact double, value = mantissa * 2**(exponent - 53)
  double mantissa = mpfr_get_d_2exp(&exponent, rounded, MPFR_RNDN);
  const bool negative = mantissa < 0.0;
  mpfr_clear(rounded);
  mantissa = std::fabs(mantissa) * 9007199254740992.0;  // * 2**53, exact
  long long k = static_cast<long long>(exponent) - 53;
  double y = mantissa;
  if (k > 1023) {
    y *= power_of_two(1023);
    k -= 1023;
    if (k > 1023) {
      y *= power_of_two(1023);
      k -= 1023;
      if (k > 1023) k = 1023;
    }
  } else if (k < -1022) {
    y *= power_of_two(-969);
    k += 969;
    if (k < -1022) {
      y *= power_of_two(-969);
      k += 969;
      if (k < -1022) k = -1022;
    }
  }
  y *= power_of_two(static_cast<int>(k));
  return negative ? -y : y;
}

double mpf_to_f64(const Value& v) { return big_float_to_f64(mpf_value(v).get()); }

py::Ordering mpf_cmp(const Value& a, const Value& b) {
  auto x = to_big_float(a);
  auto y = to_big_float(b);
  if (!x || !y || mpfr_nan_p(x->get()) || mpfr_nan_p(y->get())) return py::Ordering::Unordered;
  const int c = mpfr_cmp(x->get(), y->get());
  return c < 0 ? py::Ordering::Less : c > 0 ? py::Ordering::Greater : py::Ordering::Equal;
}

}  // namespace qv::pympf
