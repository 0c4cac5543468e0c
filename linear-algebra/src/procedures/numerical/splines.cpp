// The cubic splines, each compute beside its check, and their kernel. The moments come from the
// dense spline system solved by the shared exact elimination (the tridiagonal structure is not
// exploited: at most 60 knots), so the value is exact until it is rounded once, at the end. The
// knots are taken in units of their common powers of ten (the spline of x / 10^p and y / 10^q at
// at / 10^p, times 10^q, is the same number): knots typed at 1e300 would otherwise carry 10^300
// into every minor of the system, its boundary rows of 1 beside them.
#include "procedures/numerical/splines.hpp"

#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "exact/float_range.hpp"
#include "exact/integer_matrix.hpp"
#include "procedures/numerical/interpolation.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/common/recompute.hpp"
#include "procedures/numerical/tabulated_data.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "pyfrac/fraction_new.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Value;

using Row = std::vector<Value>;

PyResult fraction_of(std::int64_t n) {
  const Value whole = Value::int64(n);
  return pyfrac::pyfrac_new(std::span<const Value>(&whole, 1));
}

PyResult times(std::int64_t k, const Value& v) { return py::py_mul(Value::int64(k), v); }

// 6 ((y_(i+1) - y_i) / h_i - (y_i - y_(i-1)) / h_(i-1)) and its like: 6 (later - earlier).
PyResult six_times_difference(const Value& later, const Value& earlier) {
  QV_TRY(difference, py::py_sub(later, earlier));
  return times(6, difference);
}

// (y_(i+1) - y_i) / h_i.
PyResult secant_slope(const std::vector<Value>& y, const std::vector<Value>& h, std::size_t i) {
  QV_TRY(rise, py::py_sub(y[i + 1], y[i]));
  return py::py_truediv(rise, h[i]);
}

// (M_i A^3) / (6 h_i).
PyResult cubic_term(const Value& moment, const Value& distance, const Value& width) {
  QV_TRY(cube, py::py_pow(distance, Value::int64(3)));
  QV_TRY(numerator, py::py_mul(moment, cube));
  QV_TRY(denominator, times(6, width));
  return py::py_truediv(numerator, denominator);
}

// (y_i / h_i - (M_i h_i) / 6) A.
PyResult linear_term(const Value& value, const Value& moment, const Value& distance, const Value& width) {
  QV_TRY(scaled, py::py_truediv(value, width));
  QV_TRY(product, py::py_mul(moment, width));
  QV_TRY(sixth, py::py_truediv(product, Value::int64(6)));
  QV_TRY(coefficient, py::py_sub(scaled, sixth));
  return py::py_mul(coefficient, distance);
}

// v times 10^k, uncounted; v itself for k = 0.
Value times_power_of_ten(const Value& v, long k) {
  if (k == 0 || !v.is(py::ValueKind::Fraction)) return v;
  return py::make_fraction(py::fraction_value(v) * la_exact_power_of_ten(static_cast<int>(k)));
}

struct Knots {
  std::vector<Value> x;
  std::vector<Value> y;
  Value x_list;
  Value y_list;
};

// The knots read by the shared reader (strictly increasing) and the point made exact and tested
// to lie within them.
PyResultOf<std::pair<Knots, Value>> read_knots_and_point(const Value& x, const Value& y, std::int64_t min_count,
                                                         const Value& at) {
  QV_TRY(read, la_read_xy_data(x, y, Value::int64(min_count), Value::boolean(true), Value::boolean(true)));
  const auto& pair = py::tuple_items(read);
  QV_TRY(xs, py::py_iter_collect(pair[0]));
  QV_TRY(ys, py::py_iter_collect(pair[1]));
  QV_TRY(t, la_make_exact(at, py::make_str("at")));
  QV_TRY_VOID(la_refuse_outside_table(xs, t));
  return std::pair{Knots{std::move(xs), std::move(ys), pair[0], pair[1]}, std::move(t)};
}

// Rounded once; a value beyond the largest float is refused with its size, not shown as inf.
PyResult value_dict(const Value& exact) {
  QV_TRY(value, la_float_answers(exact, "value"));
  return py::make_dict({{py::make_str("value"), std::move(value)}});
}

// The spline's value at `at`, on the knots as given.
PyResult spline_value(const std::vector<Value>& x, const std::vector<Value>& y, const Value& at,
                      const Value& slope_start, const Value& slope_end) {
  const std::size_t n = x.size();
  const std::size_t m = n - 1;
  std::vector<Value> h;
  h.reserve(m);
  for (std::size_t i = 0; i < m; ++i) {
    QV_TRY(width, py::py_sub(x[i + 1], x[i]));
    h.push_back(std::move(width));
  }
  QV_TRY(zero, la_fraction_zero());
  std::vector<Row> matrix(n, Row(n, zero));
  Row rhs(n, zero);

  if (py::py_is(slope_start, Value::none())) {
    QV_TRY(one, fraction_of(1));
    matrix[0][0] = one;
    matrix[m][m] = one;
  } else {
    QV_TRY(first_diagonal, times(2, h[0]));
    matrix[0][0] = std::move(first_diagonal);
    matrix[0][1] = h[0];
    QV_TRY(first_slope, secant_slope(y, h, 0));
    QV_TRY(first_rhs, six_times_difference(first_slope, slope_start));
    rhs[0] = std::move(first_rhs);
    matrix[m][m - 1] = h[m - 1];
    QV_TRY(last_diagonal, times(2, h[m - 1]));
    matrix[m][m] = std::move(last_diagonal);
    QV_TRY(last_slope, secant_slope(y, h, m - 1));
    QV_TRY(last_rhs, six_times_difference(slope_end, last_slope));
    rhs[m] = std::move(last_rhs);
  }
  for (std::size_t i = 1; i < m; ++i) {
    matrix[i][i - 1] = h[i - 1];
    QV_TRY(widths, py::py_add(h[i - 1], h[i]));
    QV_TRY(diagonal, times(2, widths));
    matrix[i][i] = std::move(diagonal);
    matrix[i][i + 1] = h[i];
    QV_TRY(right, secant_slope(y, h, i));
    QV_TRY(left, secant_slope(y, h, i - 1));
    QV_TRY(row_rhs, six_times_difference(right, left));
    rhs[i] = std::move(row_rhs);
  }

  std::vector<Value> rows;
  rows.reserve(n);
  for (Row& row : matrix) rows.push_back(py::make_list(std::move(row)));
  QV_TRY(solution, la_solve_square_system(py::make_list(std::move(rows)), py::make_list(std::move(rhs))));
  QV_TRY(M, py::py_iter_collect(solution));

  QV_TRY(i, la_locate_interval(x, at));
  QV_TRY(A, py::py_sub(x[i + 1], at));
  QV_TRY(B, py::py_sub(at, x[i]));
  QV_TRY(t1, cubic_term(M[i], A, h[i]));
  QV_TRY(t2, cubic_term(M[i + 1], B, h[i]));
  QV_TRY(t3, linear_term(y[i], M[i], A, h[i]));
  QV_TRY(t4, linear_term(y[i + 1], M[i + 1], B, h[i]));
  QV_TRY(cubic, py::py_add(t1, t2));
  QV_TRY(with_t3, py::py_add(cubic, t3));
  return py::py_add(with_t3, t4);
}

}  // namespace

PyResult la_solve_cubic_spline(const Value& x_list, const Value& y_list, const Value& at, const Value& slope_start,
                               const Value& slope_end) {
  QV_TRY(x, py::py_iter_collect(x_list));
  QV_TRY(y, py::py_iter_collect(y_list));
  const std::size_t n = x.size();
  // Outside the callers' guarantees the runtime's own error, as the subscripts below would give it.
  if (n < 2 || y.size() < n) return std::unexpected(py::index_error());
  // x and at in units of 10^p, y in units of 10^q, so the slopes in units of 10^(q - p). Only the
  // point and slopes that are Fractions can be carried over exactly; with another, the knots stay.
  const bool exact_ends = at.is(py::ValueKind::Fraction) &&
                          (py::py_is(slope_start, Value::none()) ||
                           (slope_start.is(py::ValueKind::Fraction) && slope_end.is(py::ValueKind::Fraction)));
  const long p = exact_ends ? la_divide_by_common_power_of_ten(x) : 0;
  const long q = exact_ends ? la_divide_by_common_power_of_ten(y) : 0;
  QV_TRY(value, spline_value(x, y, times_power_of_ten(at, -p), times_power_of_ten(slope_start, p - q),
                             times_power_of_ten(slope_end, p - q)));
  return times_power_of_ten(value, q);
}

PyResult la_natural_cubic_spline_compute(std::span<const Value> inputs) {
  QV_TRY(read, read_knots_and_point(py::py_arg(inputs, 0), py::py_arg(inputs, 1), 3, py::py_arg(inputs, 2)));
  const auto& [knots, t] = read;
  QV_TRY(S, la_solve_cubic_spline(knots.x_list, knots.y_list, t, Value::none(), Value::none()));
  return value_dict(S);
}

pack::NativeResult la_natural_cubic_spline_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      la_recompute_verification(la_natural_cubic_spline_compute, {"x", "y", "at"}, {"value"}));
}

PyResult la_clamped_cubic_spline_compute(std::span<const Value> inputs) {
  QV_TRY(read, read_knots_and_point(py::py_arg(inputs, 0), py::py_arg(inputs, 1), 2, py::py_arg(inputs, 4)));
  const auto& [knots, t] = read;
  // The slopes are read only once the point is known to lie within the knots.
  QV_TRY(s0, la_make_exact(py::py_arg(inputs, 2), py::make_str("slope_start")));
  QV_TRY(sm, la_make_exact(py::py_arg(inputs, 3), py::make_str("slope_end")));
  QV_TRY(S, la_solve_cubic_spline(knots.x_list, knots.y_list, t, s0, sm));
  return value_dict(S);
}

pack::NativeResult la_clamped_cubic_spline_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      la_recompute_verification(la_clamped_cubic_spline_compute,
                                                {"x", "y", "slope_start", "slope_end", "at"}, {"value"}));
}

}  // namespace qv::la
