// The range test of an answer rounded to a float, the exact decimal order that its refusal names,
// the refusal of a float answer that overflowed, and the answers scaled back by a power of two. The order is found with integers only: no
// logarithm, so no rounding can misplace it.
#include "exact/answer_range.hpp"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/outcome.hpp"
#include "libm/libm.hpp"
#include "exact/float_range.hpp"
#include "exact/float_range_constants.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/repr.hpp"
#include "py/records.hpp"
#include "pyfrac/fraction_new.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::Value;

// 10^k <= a / b, for positive a and b.
bool power_of_ten_at_most(long k, const py::Mpz& a, const py::Mpz& b) {
  const py::Mpz power = la_integer_power_of_ten(static_cast<unsigned long>(k < 0 ? -k : k));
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

// The subject of an Overflow error, which names no output.
constexpr std::string_view kIntermediateValue = "a value on the way to the answer";

bool is_finite(double x) { return x - x == 0.0; }

// Whether a float in `v` (a number, or a List or Tuple of them at any depth) is infinite or NaN.
bool holds_non_finite(const Value& v) {
  switch (v.kind()) {
    case py::ValueKind::Float: return !is_finite(v.float_value());
    case py::ValueKind::Complex: return !is_finite(v.re()) || !is_finite(v.im());
    case py::ValueKind::List:
    case py::ValueKind::Tuple: {
      const auto& items = v.is(py::ValueKind::List) ? py::seq_record(v).items : py::tuple_items(v);
      for (const Value& x : items)
        if (holds_non_finite(x)) return true;
      return false;
    }
    default: return false;
  }
}

std::string beyond_largest_text(std::string_view subject) {
  return "with these inputs, " + std::string(subject) +
         " comes out larger than the largest number this program can represent (about 1.8e308)";
}

}  // namespace

PyResult la_answer_in_range(PyResult computed) {
  if (!computed) {
    if (computed.error().kind != py::PyErrorKind::Overflow) return computed;
    return std::unexpected(py::value_error(beyond_largest_text(kIntermediateValue)));
  }
  if (!computed->is(py::ValueKind::Dict)) return computed;
  for (const auto& [key, value] : py::dict_record(*computed).items) {
    if (holds_non_finite(value) && key.is(py::ValueKind::Str))
      return std::unexpected(py::value_error(beyond_largest_text(py::py_str(key))));
  }
  return computed;
}

py::PyResultOf<long> la_decimal_order(const Value& value) {
  QV_TRY(exact, pyfrac::pyfrac_new(std::span<const Value>(&value, 1)));
  const py::Rational& q = py::fraction_value(exact);
  py::Mpz a = q.numerator();
  mpz_abs(a.get(), a.get());
  const py::Mpz b = q.denominator();
  // a / b lies in [2^(d-1), 2^(d+1)) for d its rough binary exponent, so the rough decimal one is
  // within two of the order; the two loops settle it exactly.
  long k = static_cast<long>(la_rough_decimal_exponent(la_rough_binary_exponent(q)));
  while (!power_of_ten_at_most(k, a, b)) --k;
  while (power_of_ten_at_most(k + 1, a, b)) ++k;
  return k;
}

PyResult la_refuse_out_of_range(std::string_view symbol, long order) {
  return std::unexpected(
      py::value_error(engine::engine_out_of_range_text(symbol, static_cast<double>(order))));
}

PyResult la_refuse_out_of_range_of(std::string_view symbol, const Value& value) {
  QV_TRY(order, la_decimal_order(value));
  QV_TRY(exact, pyfrac::pyfrac_new(std::span<const Value>(&value, 1)));
  // |value| / 10^order lies in [1, 10): its logarithm is the fraction of the decimal order.
  const double leading = (py::fraction_value(exact).abs() / la_exact_power_of_ten(order)).to_double();
  // A leading part just below 10 can round to 10.0, and a fraction just below 1 added to an order of
  // some hundreds rounds to the next whole number: either would lift the floored order.
  const double fraction = leading > 1.0 ? std::min(libm::libm_log10(leading), 0.999999) : 0.0;
  return std::unexpected(
      py::value_error(engine::engine_out_of_range_text(symbol, static_cast<double>(order) + fraction)));
}

PyResult la_float_answer(const Value& value, std::string_view symbol) {
  QV_TRY(rounded, py::py_float(value));
  const double x = rounded.float_value();
  const bool overflowed = std::isinf(x);
  // A subnormal float is the nearest float of its value and is answered, as a root or a sum below
  // the normal floats is; only a value nearer to 0 than to any float shows as its opposite.
  const bool underflowed = x == 0.0 && py::py_truthy(value);
  if (!overflowed && !underflowed) return Value::float64(x + 0.0);  // a negative zero becomes zero
  return la_refuse_out_of_range_of(symbol, value);
}

PyResult la_float_answers(const std::vector<Value>& values, std::string_view symbol) {
  std::vector<Value> floats;
  for (const Value& v : values) {
    QV_TRY(f, la_float_answer(v, symbol));
    floats.push_back(std::move(f));
  }
  return py::make_list(std::move(floats));
}

bool la_rounds_to_zero(double x, int k) { return x != 0.0 && la_times_power_of_two(x, k) == 0.0; }

py::PyResultOf<void> la_scaled_size_refusal(double x, int k, std::string_view symbol, BelowNormal below) {
  if (!is_finite(x)) return {};
  const double scaled = std::fabs(la_times_power_of_two(x, k));
  const bool beyond = !is_finite(scaled);
  const bool refused = below == BelowNormal::kRefused || below == BelowNormal::kRefusedUnconfirmed ||
                       (below == BelowNormal::kRefusedOnFinestScale && k < float_range::kFinestScale);
  const bool tiny = refused && la_rounds_to_zero(x, k);
  if (!beyond && !tiny) return {};
  // The decimal order of x 2^k, found exactly from the Fraction of x.
  QV_TRY(ratio, py::float_as_ratio(x));
  const py::Value exact = py::make_fraction(ratio * la_exact_power_of_two(k));
  return std::unexpected(la_refuse_out_of_range_of(symbol, exact).error());
}

py::PyResult la_scaled_float_answer(double x, int k, std::string_view symbol) {
  QV_TRY_VOID(la_scaled_size_refusal(x, k, symbol, BelowNormal::kRefusedUnconfirmed));
  return py::Value::float64(la_times_power_of_two(x, k));
}

py::PyResult la_scaled_float_answers(std::span<const double> values, int e, std::string_view symbol) {
  double largest = 0.0;
  for (double x : values) largest = std::max(largest, std::fabs(x));
  QV_TRY_VOID(la_scaled_size_refusal(largest, e, symbol, BelowNormal::kRefused));
  std::vector<py::Value> answers;
  answers.reserve(values.size());
  for (double x : values) answers.push_back(py::Value::float64(la_times_power_of_two(x, e)));
  return py::make_list(std::move(answers));
}

}  // namespace qv::la
