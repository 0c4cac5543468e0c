// The exact quadrature rules and the derivative of samples, each compute beside its check: the
// trapezoid and Simpson rules over a table, the midpoint rule over a polynomial and the finite
// differences of equally spaced samples. Every input is made exact first (a typed 0.1 is 1/10, so
// decimal spacing is tested exactly) and each answer is rounded to a float once, as the last step;
// every check runs its compute again on the inputs as typed and compares.
#include "procedures/numerical/quadrature.hpp"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/numerical/polynomials.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/common/recompute.hpp"
#include "procedures/numerical/tabulated_data.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "pyfmt/floordiv.hpp"
#include "pyfrac/fraction_new.hpp"

namespace qv::la {
namespace {

using kernel_access::item;
using kernel_access::length;
using py::PyResult;
using py::Value;

constexpr std::string_view kSimpsonParity = "Simpson's rule needs an odd number of points (an even number of intervals)";
constexpr std::string_view kSimpsonSpacing = "Simpson's rule here needs equally spaced x values";
constexpr std::string_view kIntervalOrder = "the interval must have a < b";
constexpr std::string_view kMidpointCount = "n must be a whole number from 1 to 1000";
constexpr std::string_view kSpacingPositive = "the spacing h must be positive";

// The midpoint rule's largest number of subintervals: each is one exact evaluation of a degree-12
// polynomial, so 1000 keeps the answer well under a second.
constexpr std::int64_t kMostSubintervals = 1000;
// The derivative's largest number of samples.
constexpr std::int64_t kMostSamples = 200;

// The exact integral rounded once, refused with its size when no full-precision float holds it.
PyResult with_integral(const Value& exact) {
  QV_TRY(integral, la_float_answers(exact, "integral"));
  return py::make_dict({{py::make_str("integral"), std::move(integral)}});
}

// sum(terms, Fraction(0)), the terms added in order.
PyResult exact_sum(std::vector<Value> terms) {
  QV_TRY(zero, la_fraction_zero());
  return py::py_sum(py::make_list(std::move(terms)), zero);
}

// The pair of exact lists that la_read_xy_data hands back.
py::PyResultOf<std::pair<Value, Value>> read_table(std::span<const Value> inputs, std::int64_t min_count) {
  QV_TRY(table, la_read_xy_data(py::py_arg(inputs, 0), py::py_arg(inputs, 1), Value::int64(min_count),
                                Value::boolean(true), Value::boolean(true)));
  const auto& pair = py::tuple_items(table);
  if (pair.size() != 2) return std::unexpected(py::value_error("unpack"));
  return std::pair{pair[0], pair[1]};
}

// Whether a whole-number input lies from 1 to `most`: a Bool is refused, a value that differs from
// its integer conversion is refused (an error of that conversion passes on), then the lower bound
// and only then the upper one.
py::PyResultOf<bool> whole_number_within(const Value& n, std::int64_t most) {
  if (n.is(py::ValueKind::Bool)) return false;
  QV_TRY(whole, py::py_int(n));
  if (!py::py_eq(n, whole)) return false;
  QV_TRY(low, py::py_le(Value::int64(1), n));
  if (!low) return false;
  return py::py_le(n, Value::int64(most));
}

// p(x) = sum c_i x^(d - i) in power form, from Fraction(0): exact for a Fraction x (x ** 0 is 1,
// also for x = 0).
PyResult power_form_value(const std::vector<Value>& c, const Value& x) {
  std::vector<Value> terms;
  terms.reserve(c.size());
  const Value count = Value::int64(static_cast<std::int64_t>(c.size()));
  for (std::size_t i = 0; i < c.size(); ++i) {
    QV_TRY(degree, py::py_sub(count, Value::int64(1)));
    QV_TRY(e, py::py_sub(degree, Value::int64(static_cast<std::int64_t>(i))));
    QV_TRY(power, py::py_pow(x, e));
    QV_TRY(term, py::py_mul(c[i], power));
    terms.push_back(std::move(term));
  }
  return exact_sum(std::move(terms));
}

}  // namespace

// ---- trapezoid_rule -----------------------------------------------------------------------------

PyResult la_trapezoid_rule_compute(std::span<const Value> inputs) {
  QV_TRY(table, read_table(inputs, 2));
  const auto& [x, y] = table;
  QV_TRY(n, length(x));
  std::vector<Value> terms;
  terms.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    QV_TRY(x0, item(x, i));
    QV_TRY(x1, item(x, i + 1));
    QV_TRY(y0, item(y, i));
    QV_TRY(y1, item(y, i + 1));
    QV_TRY(width, py::py_sub(x1, x0));
    QV_TRY(heights, py::py_add(y0, y1));
    QV_TRY(area, py::py_mul(width, heights));
    QV_TRY(term, py::py_truediv(area, Value::int64(2)));
    terms.push_back(std::move(term));
  }
  QV_TRY(integral, exact_sum(std::move(terms)));
  return with_integral(integral);
}

pack::NativeResult la_trapezoid_rule_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      la_recompute_verification(la_trapezoid_rule_compute, {"x", "y"}, {"integral"}));
}

// ---- simpson_rule -------------------------------------------------------------------------------

PyResult la_simpson_rule_compute(std::span<const Value> inputs) {
  QV_TRY(table, read_table(inputs, 3));
  const auto& [x, y] = table;
  QV_TRY(count, py::py_len(x));
  QV_TRY(parity, pyfmt::py_mod(count, Value::int64(2)));
  if (py::py_eq(parity, Value::int64(0))) return la_refuse(kSimpsonParity);

  // Every spacing is compared exactly before any is judged.
  QV_TRY(n, py::py_as_i64(count));
  QV_TRY(x0, item(x, 0));
  QV_TRY(x1, item(x, 1));
  QV_TRY(h, py::py_sub(x1, x0));
  std::vector<bool> uneven;
  uneven.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    QV_TRY(left, item(x, i));
    QV_TRY(right, item(x, i + 1));
    QV_TRY(d, py::py_sub(right, left));
    uneven.push_back(!py::py_eq(d, h));
  }
  for (bool differs : uneven)
    if (differs) return la_refuse(kSimpsonSpacing);

  QV_TRY(first, item(y, 0));
  QV_TRY(last, item(y, -1));
  QV_TRY(ends, py::py_add(first, last));
  QV_TRY(odd, py::py_slice(y, 1, -1, 2));
  QV_TRY(odd_items, py::py_iter_collect(odd));
  QV_TRY(odd_sum, exact_sum(std::move(odd_items)));
  QV_TRY(four_odd, py::py_mul(Value::int64(4), odd_sum));
  QV_TRY(partial, py::py_add(ends, four_odd));
  QV_TRY(even, py::py_slice(y, 2, -1, 2));
  QV_TRY(even_items, py::py_iter_collect(even));
  QV_TRY(even_sum, exact_sum(std::move(even_items)));
  QV_TRY(two_even, py::py_mul(Value::int64(2), even_sum));
  QV_TRY(weighted, py::py_add(partial, two_even));
  QV_TRY(scaled, py::py_mul(h, weighted));
  QV_TRY(integral, py::py_truediv(scaled, Value::int64(3)));
  return with_integral(integral);
}

pack::NativeResult la_simpson_rule_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      la_recompute_verification(la_simpson_rule_compute, {"x", "y"}, {"integral"}));
}

// ---- midpoint_rule ------------------------------------------------------------------------------

PyResult la_midpoint_rule_compute(std::span<const Value> inputs) {
  QV_TRY(c, la_read_coefficients(py::py_arg(inputs, 0), py::make_str("coefficients")));
  const Value& a = py::py_arg(inputs, 1);
  const Value& b = py::py_arg(inputs, 2);
  const Value& n = py::py_arg(inputs, 3);
  QV_TRY_VOID(la_check_finite(a, py::make_str("a")));
  QV_TRY_VOID(la_check_finite(b, py::make_str("b")));
  QV_TRY(ordered, py::py_lt(a, b));
  if (!ordered) return la_refuse(kIntervalOrder);
  QV_TRY(valid, whole_number_within(n, kMostSubintervals));
  if (!valid) return la_refuse(kMidpointCount);

  const Value exact_name = py::make_str(kExactEntryName);
  QV_TRY(a_exact, la_make_exact(a, exact_name));
  QV_TRY(b_exact, la_make_exact(b, exact_name));
  QV_TRY(m, py::py_int(n));
  QV_TRY(width, py::py_sub(b_exact, a_exact));
  QV_TRY(h, py::py_truediv(width, m));
  QV_TRY(exact_c, la_make_exact_vector(c));
  QV_TRY(coefficients, py::py_iter_collect(exact_c));
  QV_TRY(count, py::py_as_i64(m));
  const Value halves[] = {Value::int64(1), Value::int64(2)};
  std::vector<Value> values;
  values.reserve(static_cast<std::size_t>(count));
  for (std::int64_t k = 0; k < count; ++k) {
    QV_TRY(half, pyfrac::pyfrac_new(halves));
    QV_TRY(t, py::py_add(Value::int64(k), half));
    QV_TRY(u, py::py_mul(t, h));
    QV_TRY(x, py::py_add(a_exact, u));
    QV_TRY(v, power_form_value(coefficients, x));
    values.push_back(std::move(v));
  }
  QV_TRY(sum, exact_sum(std::move(values)));
  QV_TRY(integral, py::py_mul(h, sum));
  return with_integral(integral);
}

pack::NativeResult la_midpoint_rule_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      la_recompute_verification(la_midpoint_rule_compute, {"coefficients", "a", "b", "n"},
                                                {"integral"}));
}

// ---- numerical_derivative -----------------------------------------------------------------------

PyResult la_numerical_derivative_compute(std::span<const Value> inputs) {
  QV_TRY(samples, la_read_vector(py::py_arg(inputs, 0), py::make_str("y"), Value::none(), Value::int64(2),
                                 Value::int64(kMostSamples)));
  const Value& h_typed = py::py_arg(inputs, 1);
  QV_TRY_VOID(la_check_finite(h_typed, py::make_str("h")));
  QV_TRY(not_positive, py::py_le(h_typed, Value::int64(0)));
  if (not_positive) return la_refuse(kSpacingPositive);
  QV_TRY(y, la_make_exact_vector(samples));
  QV_TRY(h, la_make_exact(h_typed, py::make_str(kExactEntryName)));
  QV_TRY(n, length(y));

  auto one_sided = [&](std::int64_t upper, std::int64_t lower) -> PyResult {
    QV_TRY(top, item(y, upper));
    QV_TRY(bottom, item(y, lower));
    QV_TRY(rise, py::py_sub(top, bottom));
    return py::py_truediv(rise, h);
  };
  QV_TRY(start, one_sided(1, 0));
  QV_TRY(two_h, py::py_mul(Value::int64(2), h));
  std::vector<Value> inner;
  inner.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 1; i + 1 < n; ++i) {
    QV_TRY(next, item(y, i + 1));
    QV_TRY(previous, item(y, i - 1));
    QV_TRY(rise, py::py_sub(next, previous));
    QV_TRY(slope, py::py_truediv(rise, two_h));
    inner.push_back(std::move(slope));
  }
  QV_TRY(end, one_sided(-1, -2));
  QV_TRY(head, py::py_add(py::make_list({std::move(start)}), py::make_list(std::move(inner))));
  QV_TRY(all, py::py_add(head, py::make_list({std::move(end)})));
  // Slopes beyond the float range (a huge y over a tiny h), or all below it, are refused with
  // their size.
  QV_TRY(derivative, la_float_answers(all, "derivative"));
  return py::make_dict({{py::make_str("derivative"), std::move(derivative)}});
}

pack::NativeResult la_numerical_derivative_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      la_recompute_verification(la_numerical_derivative_compute, {"y", "h"}, {"derivative"}));
}

}  // namespace qv::la
