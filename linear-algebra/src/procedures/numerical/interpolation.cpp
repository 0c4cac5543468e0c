// The interpolation capabilities, each compute beside its check. The table is read once by the
// shared reader and made exact, so every difference, product and quotient below and in the exact
// sums of kernels_interpolation.hpp is a Fraction and an abscissa typed as 0.1 is exactly 1/10;
// only the answer is rounded. The power-basis coefficients are solved for in units of the table's
// common powers of ten (x / 10^p and y / 10^q, a_k then 10^(q - k p) times the coefficient found):
// the Vandermonde columns of x typed at 1e300 would otherwise carry 10^(300 k) into the solve.
#include "procedures/numerical/interpolation.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "procedures/common/componentwise_check.hpp"
#include "procedures/common/entrywise_deviation.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "exact/integer_matrix.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/numerical/kernels_interpolation.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/common/recompute.hpp"
#include "procedures/numerical/tabulated_data.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Value;

constexpr std::string_view kOutsideTable = "the point must lie within the range of the x values (no extrapolation)";
constexpr std::string_view kTooManyPoints =
    "at most 15 points (the coefficients of a higher-degree interpolant are ill conditioned)";
// The Vandermonde coefficients of more points are too sensitive to the data to be worth showing.
constexpr std::int64_t kMostInterpolatingPoints = 15;

struct Table {
  std::vector<Value> xs;
  std::vector<Value> ys;
};

// The table read by the shared reader with this capability's minimum and order test.
PyResultOf<Table> read_table(const Value& x, const Value& y, std::int64_t min_count, bool increasing) {
  QV_TRY(read, la_read_xy_data(x, y, Value::int64(min_count), Value::boolean(true), Value::boolean(increasing)));
  const auto& pair = py::tuple_items(read);
  QV_TRY(xs, py::py_iter_collect(pair[0]));
  QV_TRY(ys, py::py_iter_collect(pair[1]));
  return Table{std::move(xs), std::move(ys)};
}

// The answers are rounded once; one beyond the largest float is refused with its size rather than
// shown as inf (which its check could only withhold without a reason). A value, or coefficients
// all of them, below the smallest full-precision float are refused as effectively zero; a tiny
// coefficient beside larger ones rounds.
PyResult value_dict(const Value& exact) {
  QV_TRY(value, la_float_answers(exact, "value"));
  return py::make_dict({{py::make_str("value"), std::move(value)}});
}

PyResult coefficients_dict(std::vector<Value> exact) {
  QV_TRY(floats, la_float_answers(py::make_list(std::move(exact)), "coefficients"));
  return py::make_dict({{py::make_str("coefficients"), std::move(floats)}});
}

}  // namespace

long la_divide_by_common_power_of_ten(std::vector<Value>& values) {
  RationalGrid grid{1, values.size(), {}};
  for (const Value& v : values) {
    if (!v.is(py::ValueKind::Fraction)) return 0;
    grid.entries.push_back(&py::fraction_value(v));
  }
  std::vector<py::Rational> divided;
  const long k = take_out_power_of_ten(grid, divided);
  for (std::size_t t = 0; t < divided.size(); ++t) values[t] = py::make_fraction(std::move(divided[t]));
  return k;
}

PyResult la_refuse_outside_table(const std::vector<Value>& xs, const Value& t) {
  QV_TRY(above_first, py::py_le(xs.front(), t));
  bool inside = above_first;
  if (inside) {
    QV_TRY(below_last, py::py_le(t, xs.back()));
    inside = below_last;
  }
  if (!inside) return la_refuse(kOutsideTable);
  return Value::none();
}

PyResultOf<std::size_t> la_locate_interval(const std::vector<Value>& xs, const Value& t) {
  QV_TRY(before_last, py::py_lt(t, xs.back()));
  if (!before_last) return xs.size() - 2;
  std::vector<Value> candidates;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    QV_TRY(at_or_after, py::py_le(xs[i], t));
    if (at_or_after) candidates.push_back(Value::int64(static_cast<std::int64_t>(i)));
  }
  const Value listed = py::make_list(std::move(candidates));
  QV_TRY(k, py::py_min_max(std::span<const Value>(&listed, 1), true));
  QV_TRY(index, py::py_as_i64(k));
  return static_cast<std::size_t>(index);
}

PyResult la_linear_interpolation_compute(std::span<const Value> inputs) {
  QV_TRY(table, read_table(py::py_arg(inputs, 0), py::py_arg(inputs, 1), 2, true));
  QV_TRY(t, la_make_exact(py::py_arg(inputs, 2), py::make_str("at")));
  QV_TRY_VOID(la_refuse_outside_table(table.xs, t));
  QV_TRY(k, la_locate_interval(table.xs, t));
  const std::vector<Value>& xs = table.xs;
  const std::vector<Value>& ys = table.ys;
  QV_TRY(dy, py::py_sub(ys[k + 1], ys[k]));
  QV_TRY(dt, py::py_sub(t, xs[k]));
  QV_TRY(product, py::py_mul(dy, dt));
  QV_TRY(dx, py::py_sub(xs[k + 1], xs[k]));
  QV_TRY(quotient, py::py_truediv(product, dx));
  QV_TRY(sum, py::py_add(ys[k], quotient));
  return value_dict(sum);
}

pack::NativeResult la_linear_interpolation_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      la_recompute_verification(la_linear_interpolation_compute, {"x", "y", "at"}, {"value"}));
}

PyResult la_lagrange_interpolation_compute(std::span<const Value> inputs) {
  QV_TRY(table, read_table(py::py_arg(inputs, 0), py::py_arg(inputs, 1), 1, false));
  QV_TRY(t, la_make_exact(py::py_arg(inputs, 2), py::make_str("at")));
  QV_TRY(value, la_lagrange_sum_float_answer(table.xs, table.ys, t, "value"));
  return py::make_dict({{py::make_str("value"), std::move(value)}});
}

PyResult la_lagrange_interpolation_reference(const Value& x, const Value& y, const Value& t) {
  QV_TRY(exact_x, la_make_exact_vector(x));
  QV_TRY(exact_y, la_make_exact_vector(y));
  QV_TRY(xs, py::py_iter_collect(exact_x));
  QV_TRY(ys, py::py_iter_collect(exact_y));
  return la_neville_value(xs, ys, t);
}

pack::NativeResult la_lagrange_interpolation_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& given, const Value& outputs) -> PyResult {
    QV_TRY(x, la_input(given, "x"));
    QV_TRY(y, la_input(given, "y"));
    QV_TRY(at, la_input(given, "at"));
    QV_TRY(t, la_make_exact(at, py::make_str(kExactEntryName)));
    QV_TRY(reference, la_lagrange_interpolation_reference(x, y, t));
    QV_TRY(value, la_input(outputs, "value"));
    QV_TRY(difference, py::py_sub(value, reference));
    QV_TRY(deviation, py::py_abs(difference));
    QV_TRY(size, py::py_abs(reference));
    // Relative to the value itself below 1, as la_measure_residual_against measures, so that a
    // value of 1e-200 off by a millionth fails as one of 1 does.
    const Value scale_candidates[] = {Value::float64(la_answer_floor(size)), size};
    QV_TRY(scale, py::py_min_max(scale_candidates, true));
    return py::py_truediv(deviation, scale);
  });
}

PyResult la_newton_divided_differences_compute(std::span<const Value> inputs) {
  QV_TRY(table, read_table(py::py_arg(inputs, 0), py::py_arg(inputs, 1), 1, false));
  QV_TRY(coefficients, la_divided_differences_float_answers(table.xs, table.ys, "coefficients"));
  return py::make_dict({{py::make_str("coefficients"), std::move(coefficients)}});
}

pack::NativeResult la_newton_divided_differences_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      la_recompute_verification(la_newton_divided_differences_compute, {"x", "y"}, {"coefficients"}));
}

PyResult la_interpolating_polynomial_compute(std::span<const Value> inputs) {
  QV_TRY(table, read_table(py::py_arg(inputs, 0), py::py_arg(inputs, 1), 1, false));
  const auto n = static_cast<std::int64_t>(table.xs.size());
  QV_TRY(too_many, py::py_lt(Value::int64(kMostInterpolatingPoints), Value::int64(n)));
  if (too_many) return la_refuse(kTooManyPoints);
  // The solution is unique and the pivots are chosen by size within a column, which the units of x
  // scale alike: the same pivots, steps and, scaled back, the same rationals.
  const long p = la_divide_by_common_power_of_ten(table.xs);
  const long q = la_divide_by_common_power_of_ten(table.ys);
  std::vector<Value> rows;
  rows.reserve(table.xs.size());
  for (const Value& x : table.xs) {
    std::vector<Value> row;
    row.reserve(table.xs.size());
    for (std::int64_t k = 0; k < n; ++k) {
      QV_TRY(power, py::py_pow(x, Value::int64(k)));
      row.push_back(std::move(power));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  QV_TRY(solution, la_solve_square_system(py::make_list(std::move(rows)), py::make_list(table.ys)));
  QV_TRY(entries, py::py_iter_collect(solution));
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const long scale = q - static_cast<long>(k) * p;
    if (scale != 0 && entries[k].is(py::ValueKind::Fraction))
      entries[k] = py::make_fraction(py::fraction_value(entries[k]) * la_exact_power_of_ten(static_cast<int>(scale)));
  }
  return coefficients_dict(std::move(entries));
}

namespace {

// The power-basis coefficients (ascending) of the interpolant through the exact points, from their
// divided differences expanded by Horner's rule on the Newton form: no Vandermonde solve, so the
// compute's elimination is not repeated. Nothing where a value is not an exact number.
std::optional<std::vector<py::Rational>> exact_power_coefficients(const std::vector<Value>& xs,
                                                                  const std::vector<Value>& ys) {
  auto differences = la_divided_differences_classical(xs, ys);
  if (!differences || differences->size() != xs.size() || xs.empty()) return std::nullopt;
  std::vector<py::Rational> d, x;
  for (std::size_t k = 0; k < xs.size(); ++k) {
    auto dk = la_exact_number((*differences)[k]);
    auto xk = la_exact_number(xs[k]);
    if (!dk || !xk) return std::nullopt;
    d.push_back(std::move(*dk));
    x.push_back(std::move(*xk));
  }
  std::vector<py::Rational> p{d.back()};
  for (std::size_t k = d.size() - 1; k-- > 0;) {
    std::vector<py::Rational> next(p.size() + 1, py::Rational(0));
    for (std::size_t i = 0; i < p.size(); ++i) {
      next[i + 1] = next[i + 1] + p[i];
      next[i] = next[i] - x[k] * p[i];
    }
    next[0] = next[0] + d[k];
    p = std::move(next);
  }
  return p;
}

}  // namespace

PyResult la_interpolating_polynomial_residual(const Value& inputs, const Value& outputs) {
  QV_TRY(coefficients, la_input(outputs, "coefficients"));
  QV_TRY(x, la_input(inputs, "x"));
  QV_TRY(y, la_input(inputs, "y"));
  QV_TRY(count, py::py_len(coefficients));
  QV_TRY(points, py::py_len(x));
  if (!py::py_eq(count, points)) return la_get_fail_residual();
  // |p(x_i) - y_i| against sum_k |c_k x_i^k|, every term exact: relative to the terms' own size at
  // each point, so that a misfit shows at 1e-170 as at 1, and no term overflows on the way (c_1 x
  // of 1e300 times 1e100 beside c_0 of -1e200 is a fit, not an infinity).
  QV_TRY(exact_x, la_make_exact_vector(x));
  QV_TRY(exact_y, la_make_exact_vector(y));
  QV_TRY(xs, py::py_iter_collect(exact_x));
  QV_TRY(n, py::py_as_i64(count));
  std::vector<Value> rows;
  rows.reserve(xs.size());
  for (const Value& point : xs) {
    std::vector<Value> row;
    row.reserve(static_cast<std::size_t>(n));
    for (std::int64_t k = 0; k < n; ++k) {
      QV_TRY(power, py::py_pow(point, Value::int64(k)));
      row.push_back(std::move(power));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  QV_TRY(residual, la_componentwise_residual(py::make_list(std::move(rows)), coefficients, exact_y, false,
                                             RoundedFactor::kRight));
  QV_TRY(ys, py::py_iter_collect(exact_y));
  QV_TRY(claims, py::py_iter_collect(coefficients));
  // Each claim held to its own size against the exact coefficient, which the residual at the points
  // cannot do where abscissas of 1e200 let the rounding of a coefficient below the floats,
  // 2^-1075 |x|^k, outweigh the data. A correctly rounded answer lies within 2^-53, a subnormal one
  // within half the subnormals' spacing.
  const auto exact = exact_power_coefficients(xs, ys);
  if (!exact) return la_get_fail_residual();
  std::vector<py::Rational> claimed;
  for (const Value& c : claims) {
    auto d = py::py_as_f64(c);
    if (!d || !std::isfinite(*d)) return la_get_fail_residual();
    auto ratio = py::float_as_ratio(*d);
    if (!ratio) return la_get_fail_residual();
    claimed.push_back(std::move(*ratio));
  }
  const auto deviation = la_entrywise_deviation(ExactRows{claimed}, ExactRows{*exact}, EntryFloor::kRoundedOnce);
  if (!deviation) return la_get_fail_residual();
  QV_TRY(measured, py::py_as_f64(residual));
  return Value::float64(std::max(measured, *deviation));
}

pack::NativeResult la_interpolating_polynomial_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_interpolating_polynomial_residual);
}

}  // namespace qv::la
