// The polynomial and line fits beside their checks: the polynomial fit solves the exact normal
// equations, the line fit works from exact sums; each check judges the answer in floats first and
// by the exact fit of the entries as read where the floats cannot confirm it.
#include "procedures/systems/least_squares.hpp"

#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "procedures/common/entrywise_deviation.hpp"
#include "procedures/common/exact_judge.hpp"
#include "procedures/systems/least_squares_support.hpp"
#include "exact/decimal_units.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "exact/float_range_constants.hpp"
#include "exact/request_memo.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/systems/subspace_measures.hpp"
#include "procedures/arithmetic/vectors.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::entry;
using kernel_access::length;
using matrix_access::lookup;
using matrix_access::refuse;
using matrix_access::with_output;
using py::PyResult;
using py::PyResultOf;
using py::Value;
using namespace least_squares_support;

constexpr std::string_view kBadDegree = "the degree must be a whole number from 0 to 8";
constexpr std::string_view kEqualX = "all x values are equal: the line is vertical and has no slope";
constexpr std::string_view kEqualY = "all y values are equal: the fitted line is y = constant and R^2 is undefined";

// The polynomial fit's limits: degree 8 keeps the exact Vandermonde powers and the 9 x 9 normal
// equations small; the point counts bound the exact sums of the two fits.
constexpr std::int64_t kLargestDegree = 8;
constexpr std::int64_t kMostPolynomialPoints = 200;
constexpr std::int64_t kMostLinePoints = 1000;

// Whether the polynomial fit's degree is a whole number from 0 to 8 (2.0 is; 2.5, -1, 9 and a Bool
// are not), tested on the value itself whatever the pack's limits let through.
PyResultOf<bool> degree_is_valid(const Value& degree) {
  if (degree.is(py::ValueKind::Bool)) return false;
  QV_TRY(whole, py::py_int(degree));
  if (!py::py_eq(whole, degree)) return false;
  QV_TRY(low, py::py_le(Value::int64(0), degree));
  if (!low) return false;
  return py::py_le(degree, Value::int64(kLargestDegree));
}

// "a degree-2 fit needs at least 3 distinct x values" and its like.
PyResult too_few_distinct(std::int64_t d) {
  QV_TRY(degree_text, py::pyfmt_format_plain(Value::int64(d)));
  QV_TRY(needed_text, py::pyfmt_format_plain(Value::int64(d + 1)));
  return refuse("a degree-" + degree_text + " fit needs at least " + needed_text + " distinct x values");
}

// sum((v - mean) * (w - mean_w)) over the pairs, exactly.
PyResult centred_products(const std::vector<Value>& v, const Value& v_mean, const std::vector<Value>& w,
                          const Value& w_mean) {
  std::vector<Value> terms;
  terms.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    QV_TRY(dv, py::py_sub(v[i], v_mean));
    QV_TRY(dw, py::py_sub(w[i], w_mean));
    QV_TRY(term, py::py_mul(dv, dw));
    terms.push_back(std::move(term));
  }
  return la_exact_sum(std::move(terms));
}

PyResult exact_mean(const std::vector<Value>& values) {
  QV_TRY(total, la_exact_sum(values));
  return py::py_truediv(total, Value::int64(static_cast<std::int64_t>(values.size())));
}

// The exact line through the exact points (xs, ys), as the compute answers it and the check judges
// it: the slope from the centred sums, the intercept from the exact slope, R^2 from the sums.
struct ExactLine {
  Value slope;
  Value intercept;
  Value r_squared;
};

PyResultOf<ExactLine> exact_line_fit(const std::vector<Value>& xs, const std::vector<Value>& ys) {
  QV_TRY(x_mean, exact_mean(xs));
  QV_TRY(y_mean, exact_mean(ys));
  QV_TRY(sxx, centred_products(xs, x_mean, xs, x_mean));
  QV_TRY(syy, centred_products(ys, y_mean, ys, y_mean));
  QV_TRY(sxy, centred_products(xs, x_mean, ys, y_mean));
  if (py::py_eq(sxx, Value::int64(0))) return std::unexpected(py::value_error(std::string(kEqualX)));
  if (py::py_eq(syy, Value::int64(0))) return std::unexpected(py::value_error(std::string(kEqualY)));
  // The intercept comes from the exact slope, so it is not disturbed by the slope's rounding.
  QV_TRY(slope, py::py_truediv(sxy, sxx));
  QV_TRY(slope_x, py::py_mul(slope, x_mean));
  QV_TRY(intercept, py::py_sub(y_mean, slope_x));
  QV_TRY(sxy_squared, py::py_mul(sxy, sxy));
  QV_TRY(sxx_syy, py::py_mul(sxx, syy));
  QV_TRY(r_squared, py::py_truediv(sxy_squared, sxx_syy));
  return ExactLine{std::move(slope), std::move(intercept), std::move(r_squared)};
}

}  // namespace

// ---- least_squares_polynomial -------------------------------------------------------------------

namespace {

// The exact coefficients of the degree-d fit to the exact points, lowest power first. The check asks
// for the fit the compute made: a memo in use (request_memo.hpp) answers it again, charging the same
// work.
PyResult exact_polynomial_fit(const Value& exact_x, const Value& exact_y, std::int64_t d) {
  const auto make = [&]() -> PyResult {
    QV_TRY(V, vandermonde(exact_x, d));
    return la_solve_normal_equations(V, exact_y);
  };
  if (RequestMemo::in_use() == nullptr) return make();
  const std::optional<std::vector<py::Rational>> xs = la_exact_entries(exact_x);
  const std::optional<std::vector<py::Rational>> ys = la_exact_entries(exact_y);
  if (!xs || !ys) return make();
  const RationalMatrix key{*xs, *ys, {py::Rational(d)}};
  return la_remembered(&RequestMemo::polynomial_fits, key, make);
}

// The claimed coefficients against the exact fit of the entries as read, each relative to itself
// (la_entrywise_residual): a fit rounded once from the exact one measures at most 2^-53, a fault
// of a millionth in any coefficient 1e-6, wherever the x lie (spread over many decades, or near
// 1e9). FAIL_RESIDUAL where the compute would refuse the data.
PyResult exact_polynomial_deviation(const Value& inputs, const Value& outputs) {
  QV_TRY(x_in, lookup(inputs, "x"));
  QV_TRY(y_in, lookup(inputs, "y"));
  QV_TRY(degree, lookup(inputs, "degree"));
  QV_TRY(claimed, lookup(outputs, "coefficients"));
  QV_TRY(whole, py::py_int(degree));
  QV_TRY(d, py::py_as_i64(whole));
  QV_TRY(exact_x, la_make_exact_vector(x_in));
  QV_TRY(exact_y, la_make_exact_vector(y_in));
  QV_TRY(count_x, length(exact_x));
  QV_TRY(count_y, length(exact_y));
  if (count_x != count_y) return la_get_fail_residual();
  PyResult exact = exact_polynomial_fit(exact_x, exact_y, d);
  if (!exact) return la_get_fail_residual();
  return la_entrywise_residual(claimed, *exact, EntryFloor::kSmallestNormal);
}

}  // namespace

PyResult la_least_squares_polynomial_compute(std::span<const Value> inputs) {
  const Value most = Value::int64(kMostPolynomialPoints);
  QV_TRY(x, read_vector(py::py_arg(inputs, 0), "x", Value::none(), 2, most));
  QV_TRY(y, read_vector(py::py_arg(inputs, 1), "y", Value::none(), 2, most));
  QV_TRY(count_x, length(x));
  QV_TRY(count_y, length(y));
  if (count_x != count_y) return refuse(kLengthsDiffer);
  const Value& degree = py::py_arg(inputs, 2);
  QV_TRY(valid, degree_is_valid(degree));
  if (!valid) return refuse(kBadDegree);
  QV_TRY(whole, py::py_int(degree));
  QV_TRY(d, py::py_as_i64(whole));

  // Distinct by exact value: 0.1 and 0.10 are one x, 0.1 and 0.1000001 two.
  QV_TRY(exact_x, la_make_exact_vector(x));
  QV_TRY(distinct, py::py_set(exact_x));
  QV_TRY(distinct_count, length(distinct));
  if (distinct_count <= d) return too_few_distinct(d);
  QV_TRY(exact_y, la_make_exact_vector(y));
  QV_TRY(c, exact_polynomial_fit(exact_x, exact_y, d));
  QV_TRY(coefficients, la_convert_to_float(c));
  return with_output("coefficients", std::move(coefficients));
}

PyResult la_check_polynomial_fit(const Value& inputs, const Value& outputs) {
  QV_TRY(x_in, lookup(inputs, "x"));
  QV_TRY(y_in, lookup(inputs, "y"));
  QV_TRY(c_in, lookup(outputs, "coefficients"));
  QV_TRY(degree, lookup(inputs, "degree"));
  QV_TRY(whole, py::py_int(degree));
  QV_TRY(d, py::py_as_i64(whole));
  QV_TRY(count, length(c_in));
  if (count != d + 1) return la_get_fail_residual();
  // The fit of y 2^-b at x 2^-a is c_k 2^(k a - b): data of entries near 1e-170 or 1e200 are judged
  // scaled near 1, where neither the powers of x nor the norms' squares leave the floats (a size
  // of 0.0 would let any coefficients pass).
  const int a = la_balancing_exponent(x_in);
  const int b = la_balancing_exponent(y_in);
  QV_TRY(x, la_scaled_by_power_of_two(x_in, -a));
  QV_TRY(y, la_scaled_by_power_of_two(y_in, -b));
  QV_TRY(c_items, py::py_iter_collect(c_in));
  std::vector<Value> scaled_c;
  scaled_c.reserve(c_items.size());
  for (std::size_t k = 0; k < c_items.size(); ++k) {
    QV_TRY(c_k, la_scaled_by_power_of_two(c_items[k], static_cast<int>(k) * a - b));
    scaled_c.push_back(std::move(c_k));
  }
  const Value c = py::make_list(std::move(scaled_c));
  QV_TRY(V, vandermonde(x, d));
  QV_TRY(r, fit_residual(V, y, c));
  return normal_equations_deviation(V, y, c, r);
}

pack::NativeResult la_least_squares_polynomial_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    // The normal equations in floats see a coefficient only against |V| |c|: for x near 1e9 a fault
    // of a millionth in every coefficient moves them by 1e-24, so the exact fit judges every answer.
    return la_floats_and_exact(la_check_polynomial_fit(in, out), [&] { return exact_polynomial_deviation(in, out); });
  });
}

// ---- least_squares_line -------------------------------------------------------------------------

PyResult la_least_squares_line_compute(std::span<const Value> inputs) {
  const Value most = Value::int64(kMostLinePoints);
  QV_TRY(x, read_vector(py::py_arg(inputs, 0), "x", Value::none(), 2, most));
  QV_TRY(y, read_vector(py::py_arg(inputs, 1), "y", Value::none(), 2, most));
  QV_TRY(count_x, length(x));
  QV_TRY(count_y, length(y));
  if (count_x != count_y) return refuse(kLengthsDiffer);
  QV_TRY(exact_x, la_make_exact_vector(x));
  QV_TRY(exact_y, la_make_exact_vector(y));
  QV_TRY(xs, py::py_iter_collect(exact_x));
  QV_TRY(ys, py::py_iter_collect(exact_y));

  QV_TRY(line, exact_line_fit(xs, ys));
  QV_TRY(slope_float, py::py_float(line.slope));
  QV_TRY(intercept_float, py::py_float(line.intercept));
  QV_TRY(r_squared_float, py::py_float(line.r_squared));
  return py::make_dict({{py::make_str("slope"), std::move(slope_float)},
                        {py::make_str("intercept"), std::move(intercept_float)},
                        {py::make_str("r_squared"), std::move(r_squared_float)}});
}

PyResult la_check_line_fit(const Value& inputs, const Value& outputs) {
  QV_TRY(x_list, lookup(inputs, "x"));
  QV_TRY(y_in, lookup(inputs, "y"));
  QV_TRY(a_out, lookup(outputs, "intercept"));
  QV_TRY(b_out, lookup(outputs, "slope"));
  // y, the intercept and the slope scale together and R^2 not at all: they are measured with y
  // scaled near 1 by a power of two, so that the squares of the residuals stay floats and every
  // measure is relative to the data at every size.
  const int c = la_largest_exponent(y_in);
  QV_TRY(y_list, la_scaled_by_power_of_two(y_in, -c));
  QV_TRY(a, la_scaled_by_power_of_two(a_out, -c));
  QV_TRY(b, la_scaled_by_power_of_two(b_out, -c));
  QV_TRY(x, py::py_iter_collect(x_list));
  QV_TRY(y, py::py_iter_collect(y_list));
  const std::size_t n = std::min(x.size(), y.size());

  std::vector<Value> r, abs_y, abs_bx, xr, r_squares;
  for (std::size_t i = 0; i < n; ++i) {
    QV_TRY(shifted, py::py_sub(y[i], a));
    QV_TRY(bx, py::py_mul(b, x[i]));
    QV_TRY(ri, py::py_sub(shifted, bx));
    QV_TRY(ay, py::py_abs(y[i]));
    QV_TRY(abx, py::py_abs(bx));
    QV_TRY(xri, py::py_mul(x[i], ri));
    QV_TRY(rr, py::py_mul(ri, ri));
    r.push_back(ri);
    abs_y.push_back(std::move(ay));
    abs_bx.push_back(std::move(abx));
    xr.push_back(std::move(xri));
    r_squares.push_back(std::move(rr));
  }
  QV_TRY(sum_abs_y, fsum_of(std::move(abs_y)));
  QV_TRY(sum_abs_bx, fsum_of(std::move(abs_bx)));
  QV_TRY(abs_a, py::py_abs(a));
  QV_TRY(n_abs_a, py::py_mul(Value::int64(static_cast<std::int64_t>(x.size())), abs_a));
  QV_TRY(sums, py::py_add(sum_abs_y, sum_abs_bx));
  QV_TRY(size, py::py_add(sums, n_abs_a));
  QV_TRY(scale, la_at_least(1.0, size));

  // max(f, max|x_i|) for f = la_answer_floor(x): x is not scaled with y, and a floor of 1 would
  // leave the second normal equation blind to a fit whose x all lie far below 1.
  std::vector<Value> x_scale_candidates{Value::float64(la_answer_floor(x_list))};
  for (const Value& xi : x) {
    QV_TRY(ax, py::py_abs(xi));
    x_scale_candidates.push_back(std::move(ax));
  }
  QV_TRY(x_scale, py::py_min_max(x_scale_candidates, true));

  QV_TRY(sum_y, fsum_of(y));
  QV_TRY(y_mean, py::py_truediv(sum_y, Value::int64(static_cast<std::int64_t>(y.size()))));
  std::vector<Value> deviations;
  for (const Value& yi : y) {
    QV_TRY(dy, py::py_sub(yi, y_mean));
    QV_TRY(square, py::py_mul(dy, dy));
    deviations.push_back(std::move(square));
  }
  QV_TRY(syy, fsum_of(std::move(deviations)));
  QV_TRY(rss, fsum_of(std::move(r_squares)));
  QV_TRY(unexplained, py::py_truediv(rss, syy));
  QV_TRY(r_squared_reference, py::py_sub(Value::float64(1.0), unexplained));

  QV_TRY(sum_r, fsum_of(std::move(r)));
  QV_TRY(abs_sum_r, py::py_abs(sum_r));
  QV_TRY(e1, py::py_truediv(abs_sum_r, scale));
  QV_TRY(sum_xr, fsum_of(std::move(xr)));
  QV_TRY(abs_sum_xr, py::py_abs(sum_xr));
  QV_TRY(scale_x, py::py_mul(scale, x_scale));
  QV_TRY(e2, py::py_truediv(abs_sum_xr, scale_x));
  QV_TRY(claimed, lookup(outputs, "r_squared"));
  QV_TRY(r_squared_difference, py::py_sub(claimed, r_squared_reference));
  QV_TRY(e3, py::py_abs(r_squared_difference));
  const Value measures[] = {e1, e2, e3};
  return la_max_residual(measures);
}

// The claimed slope, intercept and R^2 against the exact fit of the entries as read, each relative
// to itself (la_entrywise_residual). The fit is exact; where the float measures cannot confirm
// its rounding (x near 1e9, whose products with the residuals cancel in floats, or data below the
// normal floats, whose squares vanish), this comparison judges it. FAIL_RESIDUAL where the compute
// would refuse the data.
PyResult exact_line_deviation(const Value& inputs, const Value& outputs) {
  QV_TRY(x_in, lookup(inputs, "x"));
  QV_TRY(y_in, lookup(inputs, "y"));
  QV_TRY(slope, lookup(outputs, "slope"));
  QV_TRY(intercept, lookup(outputs, "intercept"));
  QV_TRY(r_squared, lookup(outputs, "r_squared"));
  QV_TRY(exact_x, la_make_exact_vector(x_in));
  QV_TRY(exact_y, la_make_exact_vector(y_in));
  QV_TRY(xs, py::py_iter_collect(exact_x));
  QV_TRY(ys, py::py_iter_collect(exact_y));
  if (xs.size() != ys.size()) return la_get_fail_residual();
  PyResultOf<ExactLine> line = exact_line_fit(xs, ys);
  if (!line) return la_get_fail_residual();
  return la_entrywise_residual(py::make_list({slope, intercept, r_squared}),
                               py::make_list({line->slope, line->intercept, line->r_squared}),
                               EntryFloor::kSmallestNormal);
}

pack::NativeResult la_least_squares_line_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    return la_floats_else_exact(la_check_line_fit(in, out), [&] { return exact_line_deviation(in, out); });
  });
}

}  // namespace qv::la
