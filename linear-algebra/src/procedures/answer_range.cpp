// The range test of an answer rounded to a float, and the exact decimal order that its refusal
// names. The order is found with integers only: no logarithm, so no rounding can misplace it.
#include "procedures/answer_range.hpp"

#include <gmp.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "engine/outcome.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "pyfrac/fraction_new.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::Value;

// 10^k <= a / b, for positive a and b.
bool power_of_ten_at_most(long k, const py::Mpz& a, const py::Mpz& b) {
  py::Mpz power;
  mpz_ui_pow_ui(power.get(), 10, static_cast<unsigned long>(k < 0 ? -k : k));
  py::Mpz lhs;
  py::Mpz rhs;
  if (k >= 0) {
    mpz_mul(lhs.get(), b.get(), power.get());  // b 10^k <= a
    mpz_set(rhs.get(), a.get());
  } else {
    mpz_set(lhs.get(), b.get());  // b <= a 10^-k
    mpz_mul(rhs.get(), a.get(), power.get());
  }
  return mpz_cmp(lhs.get(), rhs.get()) <= 0;
}

}  // namespace

py::PyResultOf<long> la_decimal_order(const Value& value) {
  QV_TRY(exact, pyfrac::pyfrac_new(std::span<const Value>(&value, 1)));
  const py::Rational& q = py::fraction_value(exact);
  py::Mpz a = q.numerator();
  mpz_abs(a.get(), a.get());
  const py::Mpz b = q.denominator();
  // a / b lies in [2^(d-1), 2^(d+1)), so d log10(2) is within one of the order; the two loops
  // settle it exactly.
  const long d = static_cast<long>(a.bit_length()) - static_cast<long>(b.bit_length());
  constexpr double kLog10Of2 = 0.30102999566398120;
  long k = static_cast<long>(std::floor(static_cast<double>(d) * kLog10Of2));
  while (!power_of_ten_at_most(k, a, b)) --k;
  while (power_of_ten_at_most(k + 1, a, b)) ++k;
  return k;
}

PyResult la_float_answer(const Value& value, std::string_view symbol) {
  QV_TRY(rounded, py::py_float(value));
  const double x = rounded.float_value();
  const bool overflowed = std::isinf(x);
  const bool underflowed = std::fabs(x) < std::numeric_limits<double>::min() && py::py_truthy(value);
  if (!overflowed && !underflowed) return Value::float64(x + 0.0);  // a negative zero becomes zero
  QV_TRY(order, la_decimal_order(value));
  return std::unexpected(
      py::value_error(engine::engine_out_of_range_text(symbol, static_cast<double>(order))));
}

}  // namespace qv::la
