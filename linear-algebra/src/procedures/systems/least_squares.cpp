// The least-squares capabilities, each compute beside its check: the least-squares solution and the
// polynomial fit share the exact normal-equations solve, the line fit works from exact sums, and the
// projection matrix and the pseudoinverse from exact products and inverses. Every refusal and pivot
// is decided exactly, so a typed 0.1 is 1/10 and a dependence is never hidden by rounding.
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
#include "exact/decimal_units.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "exact/float_range_constants.hpp"
#include "exact/spectrum_memo.hpp"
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

constexpr std::string_view kFewerEquations = "fewer equations than unknowns: the least-squares solution is not unique";
constexpr std::string_view kDependentColumns =
    "the columns are linearly dependent: the least-squares solution is not unique";
constexpr std::string_view kLengthsDiffer = "x and y must have the same number of values";
constexpr std::string_view kBadDegree = "the degree must be a whole number from 0 to 8";
constexpr std::string_view kEqualX = "all x values are equal: the line is vertical and has no slope";
constexpr std::string_view kEqualY = "all y values are equal: the fitted line is y = constant and R^2 is undefined";
constexpr std::string_view kProjectionDependent = "the columns of A must be linearly independent";
constexpr std::string_view kNotFullRank =
    "this version computes the pseudoinverse of a matrix of full rank (independent rows or columns) only";

// The polynomial fit's limits: degree 8 keeps the exact Vandermonde powers and the 9 x 9 normal
// equations small; the point counts bound the exact sums of the two fits.
constexpr std::int64_t kLargestDegree = 8;
constexpr std::int64_t kMostPolynomialPoints = 200;
constexpr std::int64_t kMostLinePoints = 1000;

// The floors of the relative measures: 1e-300 only keeps an all-zero problem from dividing by zero.
constexpr double kTinyScale = 1e-300;

PyResult read_vector(const Value& value, std::string_view name, const Value& length, std::int64_t min_length,
                     const Value& max_length) {
  return la_read_vector(value, py::make_str(name), length, Value::int64(min_length), max_length);
}

// numerator / max(floor, denominator).
PyResult relative_to(const Value& numerator, double floor, const Value& denominator) {
  QV_TRY(scale, la_at_least(floor, denominator));
  return py::py_truediv(numerator, scale);
}

// fsum of the given terms.
PyResult fsum_of(std::vector<Value> terms) { return pymath::py_fsum(py::make_list(std::move(terms))); }

// The Vandermonde matrix of `x` up to degree d: each row x_i ** 0, ..., x_i ** d, with the runtime's
// ** (exact for Fractions, floating point for Floats; x ** 0 is 1 also for x = 0).
PyResult vandermonde(const Value& x, std::int64_t d) {
  QV_TRY(points, py::py_iter_collect(x));
  std::vector<Value> rows;
  rows.reserve(points.size());
  for (const Value& point : points) {
    std::vector<Value> row;
    for (std::int64_t k = 0; k <= d; ++k) {
      QV_TRY(power, py::py_pow(point, Value::int64(k)));
      row.push_back(std::move(power));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(rows));
}

// r = y - V c in floating point, each entry of V c one fsum.
PyResult fit_residual(const Value& V, const Value& y, const Value& c) {
  QV_TRY(fitted, la_multiply_matrix_vector(V, c));
  return la_difference_vector(y, fitted);
}

// |V^T r| / max(1e-300, |V|_F (|y| + |V|_F |c|)) for r = y - V c: how far c is from the normal
// equations of V c = y, relative to the size of the data. Shared by the solution's and the
// polynomial's checks.
PyResult normal_equations_deviation(const Value& V, const Value& y, const Value& c, const Value& r) {
  QV_TRY(Vt, la_transpose_matrix(V));
  QV_TRY(g, la_multiply_matrix_vector(Vt, r));
  QV_TRY(norm_g, la_compute_vector_norm(g));
  QV_TRY(norm_v, la_compute_frobenius_norm(V));
  QV_TRY(norm_y, la_compute_vector_norm(y));
  QV_TRY(norm_c, la_compute_vector_norm(c));
  QV_TRY(vc, py::py_mul(norm_v, norm_c));
  QV_TRY(data, py::py_add(norm_y, vc));
  QV_TRY(scale, py::py_mul(norm_v, data));
  return relative_to(norm_g, kTinyScale, scale);
}

// A with each column brought by a power of two to a largest entry in [1/2, 1), and x with each
// entry scaled back by the same power, so that every product a_ij x_j, and so r = b - A x, is
// unchanged. The normal equations' deviation of these is the same measure with every column
// weighed alike: on A, a column far smaller than the others adds little to |A|_F |x| while its
// entry of x dominates |x|, so that a fault in that entry is divided by the spread of the columns.
PyResultOf<std::pair<Value, Value>> balanced_columns(const Value& A, const Value& x) {
  QV_TRY(transpose, la_transpose_matrix(A));
  QV_TRY(columns, py::py_iter_collect(transpose));
  QV_TRY(entries, py::py_iter_collect(x));
  std::vector<Value> scaled_columns, scaled_entries;
  scaled_columns.reserve(columns.size());
  scaled_entries.reserve(entries.size());
  for (std::size_t j = 0; j < columns.size() && j < entries.size(); ++j) {
    const int e = la_largest_exponent(columns[j]);
    QV_TRY(column, la_scaled_by_power_of_two(columns[j], -e));
    QV_TRY(entry, la_scaled_by_power_of_two(entries[j], e));
    scaled_columns.push_back(std::move(column));
    scaled_entries.push_back(std::move(entry));
  }
  QV_TRY(balanced, la_transpose_matrix(py::make_list(std::move(scaled_columns))));
  return std::pair{std::move(balanced), py::make_list(std::move(scaled_entries))};
}

// The claimed residual norm c against the exact one, r = sqrt(rho), relative to itself:
// |c - r| / max(r, 2^-1022), formed as |c^2 - rho| / ((c + r) max(r, 2^-1022)) with r in the
// denominator as its float. rho = det G / det A^T A for G the Gram matrix of the columns of A and
// then b is the squared distance of b from the column space of A, from the entries as typed. The
// float measure divides by |b|, and where rows lie far apart in size (1e150 beside 1e-150) the
// residual is the small rows' alone, far below |b| and below the rounding of A x in floats: the
// exact ratio still tells it apart. Below the normal floats a claim is held to their spacing there,
// as rounding leaves it. A consistent system (rho = 0) passes only the claim 0.
PyResult exact_residual_deviation(const Value& A, const Value& b, const Value& claimed) {
  const std::optional<py::Rational> claim = la_exact_number(claimed);
  if (!claim || claim->sign() < 0) return la_get_fail_residual();
  QV_TRY(typed_a, la_make_exact_matrix(A));
  QV_TRY(exact_b, la_make_exact_vector(b));
  // The distance from the column space is the same with each column scaled, and the Gram matrix
  // of columns near 1 costs far less than of columns at 1e300.
  const Value exact_a = la_columns_divided_far_from_one(typed_a).value_or(typed_a);
  QV_TRY(rows, py::py_iter_collect(exact_a));
  QV_TRY(rhs, py::py_iter_collect(exact_b));
  std::vector<Value> augmented;
  augmented.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size() && i < rhs.size(); ++i) {
    QV_TRY(row, py::py_iter_collect(rows[i]));
    row.push_back(rhs[i]);
    augmented.push_back(py::make_list(std::move(row)));
  }
  const Value M = py::make_list(std::move(augmented));
  QV_TRY(Mt, la_transpose_matrix(M));
  QV_TRY(G, la_multiply_matrices(Mt, M));
  QV_TRY(gram_rows, py::py_iter_collect(G));
  std::vector<Value> leading;
  for (std::size_t i = 0; i + 1 < gram_rows.size(); ++i) {
    QV_TRY(row, py::py_iter_collect(gram_rows[i]));
    row.pop_back();
    leading.push_back(py::make_list(std::move(row)));
  }
  QV_TRY(det_g, la_compute_determinant(G));
  QV_TRY(det_columns, la_compute_determinant(py::make_list(std::move(leading))));
  if (py::py_eq(det_columns, Value::int64(0))) return la_get_fail_residual();
  QV_TRY(rho, py::py_truediv(det_g, det_columns));
  const std::optional<py::Rational> exact_rho = la_exact_number(rho);
  if (!exact_rho) return la_get_fail_residual();
  if (exact_rho->is_zero()) return claim->is_zero() ? PyResult(Value::float64(0.0)) : la_get_fail_residual();
  QV_TRY(root, la_sqrt_exact(rho));
  QV_TRY(r, py::float_as_ratio(root.float_value()));
  const py::Rational sum = *claim + r;
  // rho lies below every float's square: the claim 0 is right to the subnormals' spacing.
  if (sum.is_zero()) return Value::float64(0.0);
  QV_TRY(smallest_normal, py::float_as_ratio(float_range::kSmallestNormal));
  const py::Rational& size = compare(r, smallest_normal) > 0 ? r : smallest_normal;
  const py::Rational gap = (*claim * *claim - *exact_rho).abs();
  return Value::float64((gap / (sum * size)).to_double());
}

// How far the claimed numbers (a List of numbers, or of rows of them) are from the exact ones of the
// same shape, each relative to itself: max |c - x| / max(|x|, 2^-1022). A claim rounded once from
// the exact value gives at most 2^-53, a fault of a millionth in any entry 1e-6, at every size; the
// floor is the spacing of the subnormals, which no rounded answer beats. FAIL_RESIDUAL for a claim
// of another shape or one that is no finite number.
PyResult exact_relative_deviation(const Value& claimed, const Value& exact) {
  const std::optional<ExactRows> claim = la_exact_rows(claimed);
  const std::optional<ExactRows> reference = la_exact_rows(exact);
  if (!claim || !reference || claim->size() != reference->size()) return la_get_fail_residual();
  const py::Rational smallest_normal = la_exact_power_of_two(-1022);
  double largest = 0.0;
  for (std::size_t i = 0; i < claim->size(); ++i) {
    if ((*claim)[i].size() != (*reference)[i].size()) return la_get_fail_residual();
    for (std::size_t j = 0; j < (*claim)[i].size(); ++j) {
      const py::Rational miss = ((*claim)[i][j] - (*reference)[i][j]).abs();
      if (miss.is_zero()) continue;
      const py::Rational size = (*reference)[i][j].abs();
      largest = std::max(largest, (miss / (compare(size, smallest_normal) > 0 ? size : smallest_normal)).to_double());
    }
  }
  return Value::float64(largest);
}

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

// A exact and read, with its exact rank and transpose: what the projection and the pseudoinverse
// both start from.
struct ExactMatrix {
  Value exact;
  Value transpose;
  std::int64_t rows;
  std::int64_t columns;
  std::int64_t rank;
};

PyResultOf<ExactMatrix> read_exact_with_rank(const Value& A) {
  QV_TRY(read, la_read_limited_matrix(A, "A", false));
  QV_TRY(exact, la_make_exact_matrix(read));
  QV_TRY(rows, length(read));
  QV_TRY(columns, la_count_columns(read));
  QV_TRY(rank, la_compute_rank(exact));
  QV_TRY(rank_count, py::py_as_i64(rank));
  QV_TRY(transpose, la_transpose_matrix(exact));
  return ExactMatrix{std::move(exact), std::move(transpose), rows, columns, rank_count};
}

// (left right)^-1 placed on the side `inverse_first` says: (A^T A)^-1 A^T or A^T (A A^T)^-1.
PyResult inverse_product(const Value& left, const Value& right, bool inverse_first) {
  QV_TRY(gram, la_multiply_matrices(left, right));
  QV_TRY(inverse, la_invert_matrix(gram));
  return inverse_first ? la_multiply_matrices(inverse, left) : la_multiply_matrices(right, inverse);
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

// Whether a check's float measures confirm the answer; otherwise an exact judge decides. The work
// limit is no verdict and passes through.
bool floats_confirm(const PyResult& floats) { return floats && la_residual_passes(*floats); }
bool work_limit_met(const PyResult& floats) {
  return !floats && floats.error().kind == py::PyErrorKind::Unsupported;
}

}  // namespace

PyResult la_solve_normal_equations(const Value& A, const Value& b) {
  // A = 10^q D has the normal equations of D for 10^q x: solved on D, at the cost of a matrix near 1.
  if (auto divided = la_divided_far_from_one(A)) {
    QV_TRY(y, la_solve_normal_equations(divided->matrix(), b));
    return la_exact_times_power_of_ten(y, -divided->q);
  }
  QV_TRY(At, la_transpose_matrix(A));
  auto solution = [&]() -> PyResult {
    QV_TRY(AtA, la_multiply_matrices(At, A));
    QV_TRY(columns, py::py_iter_collect(At));
    std::vector<Value> Atb;
    Atb.reserve(columns.size());
    for (const Value& column : columns) {
      QV_TRY(sum, la_exact_dot(column, b));
      Atb.push_back(std::move(sum));
    }
    return la_solve_square_system(AtA, py::make_list(std::move(Atb)));
  }();
  if (!solution && solution.error().kind == py::PyErrorKind::Value) return refuse(kDependentColumns);
  return solution;
}

// ---- least_squares_solution ---------------------------------------------------------------------

PyResult la_least_squares_solution_compute(std::span<const Value> inputs) {
  QV_TRY(A, la_read_limited_matrix(py::py_arg(inputs, 0), "A", false));
  QV_TRY(m, length(A));
  QV_TRY(b, read_vector(py::py_arg(inputs, 1), "b", Value::int64(m), 1, Value::none()));
  QV_TRY(n, la_count_columns(A));
  if (m < n) return refuse(kFewerEquations);
  // A = 10^q D has the normal equations of D for y = 10^q x, and b - A x = b - D y: both are formed
  // on D, at the cost of a matrix near 1.
  QV_TRY(in_units, la_make_exact_matrix_in_decimal_units(A));
  QV_TRY(exact_b, la_make_exact_vector(b));
  QV_TRY(y, la_solve_normal_equations(in_units.matrix(), exact_b));
  const Value x = la_exact_times_power_of_ten(y, -in_units.q);

  // The residual is exact, so a consistent system answers 0.0, not rounding noise.
  QV_TRY(rows, py::py_iter_collect(in_units.matrix()));
  QV_TRY(rhs, py::py_iter_collect(exact_b));
  std::vector<Value> squares;
  squares.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    QV_TRY(fitted, la_exact_dot(rows[i], y));
    QV_TRY(r, py::py_sub(rhs[i], fitted));
    QV_TRY(square, py::py_mul(r, r));
    squares.push_back(std::move(square));
  }
  QV_TRY(sum_of_squares, la_exact_sum(std::move(squares)));
  // The root of the exact sum, scaled where the sum itself is beyond or below the floats.
  QV_TRY(residual_norm, la_sqrt_exact(sum_of_squares));
  QV_TRY(solution, la_float_answers(x, "solution"));
  // A residual that no float holds (below 2^-1075) is refused with its size, as every answer below
  // the floats is: 0.0 would say that b lies in A's column space.
  QV_TRY_VOID(la_sqrt_size_refusal(sum_of_squares, "residual_norm"));
  return py::make_dict({{py::make_str("solution"), std::move(solution)},
                        {py::make_str("residual_norm"), std::move(residual_norm)}});
}

pack::NativeResult la_least_squares_solution_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(A_in, lookup(in, "A"));
    QV_TRY(b_in, lookup(in, "b"));
    QV_TRY(x_out, lookup(out, "solution"));
    QV_TRY(claimed_out, lookup(out, "residual_norm"));
    QV_TRY(unknowns, length(x_out));
    QV_TRY(n, la_count_columns(A_in));
    if (unknowns != n) return la_get_fail_residual();
    // Both measures are unchanged when A is scaled by 2^-a and b by 2^-c, x then by 2^(a-c) and the
    // residual norm by 2^-c: inputs of entries near 1e-170 or 1e200 are judged scaled near 1, so
    // that no product leaves the floats.
    const int a = la_balancing_exponent(A_in);
    const int c = la_balancing_exponent(b_in);
    QV_TRY(A, la_scaled_by_power_of_two(A_in, -a));
    QV_TRY(b, la_scaled_by_power_of_two(b_in, -c));
    QV_TRY(x, la_scaled_by_power_of_two(x_out, a - c));
    QV_TRY(claimed, la_scaled_by_power_of_two(claimed_out, -c));
    QV_TRY(r, fit_residual(A, b, x));
    QV_TRY(e1, normal_equations_deviation(A, b, x, r));
    QV_TRY(norm_r, la_compute_vector_norm(r));
    QV_TRY(difference, py::py_sub(claimed, norm_r));
    QV_TRY(deviation, py::py_abs(difference));
    QV_TRY(norm_b, la_compute_vector_norm(b));
    QV_TRY(e2_scale, la_residual_scale(norm_b));
    QV_TRY(e2, py::py_truediv(deviation, e2_scale));
    QV_TRY(balanced, balanced_columns(A, x));
    QV_TRY(r_balanced, fit_residual(balanced.first, b, balanced.second));
    QV_TRY(e3, normal_equations_deviation(balanced.first, b, balanced.second, r_balanced));
    QV_TRY(e4, exact_residual_deviation(A_in, b_in, claimed_out));
    const Value measures[] = {e1, e2, e3, e4};
    QV_TRY(floats, la_max_residual(std::span<const Value>(measures, 3)));
    // The solution is computed exactly; where the float measures cannot confirm it (rows 1e20 apart,
    // or a condition near 1e14, leave A^T (b - A x) below the rounding of its own terms), each entry
    // is judged against the exact solution of the entries as read instead.
    if (la_residual_passes(floats)) return la_max_residual(measures);
    QV_TRY(exact_a, la_make_exact_matrix(A_in));
    QV_TRY(exact_b, la_make_exact_vector(b_in));
    PyResult solution = la_solve_normal_equations(exact_a, exact_b);
    if (!solution) return la_get_fail_residual();
    QV_TRY(exact, exact_relative_deviation(x_out, *solution));
    const Value judged[] = {exact, e4};
    return la_max_residual(judged);
  });
}

// ---- least_squares_polynomial -------------------------------------------------------------------

namespace {

// The exact coefficients of the degree-d fit to the exact points, lowest power first. The check asks
// for the fit the compute made: a memo in use (spectrum_memo.hpp) answers it again, charging the same
// work.
PyResult exact_polynomial_fit(const Value& exact_x, const Value& exact_y, std::int64_t d) {
  const auto make = [&]() -> PyResult {
    QV_TRY(V, vandermonde(exact_x, d));
    return la_solve_normal_equations(V, exact_y);
  };
  if (SpectrumMemo::in_use() == nullptr) return make();
  const std::optional<std::vector<py::Rational>> xs = la_exact_entries(exact_x);
  const std::optional<std::vector<py::Rational>> ys = la_exact_entries(exact_y);
  if (!xs || !ys) return make();
  const RationalMatrix key{*xs, *ys, {py::Rational(d)}};
  return la_remembered(&SpectrumMemo::polynomial_fits, key, make);
}

// The claimed coefficients against the exact fit of the entries as read, each relative to itself
// (exact_relative_deviation): a fit rounded once from the exact one measures at most 2^-53, a fault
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
  return exact_relative_deviation(claimed, *exact);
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
    PyResult floats = la_check_polynomial_fit(in, out);
    if (work_limit_met(floats)) return floats;
    QV_TRY(exact, exact_polynomial_deviation(in, out));
    if (!floats_confirm(floats)) return exact;
    const Value measures[] = {*floats, exact};
    return la_max_residual(measures);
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
// to itself (exact_relative_deviation). The fit is exact; where the float measures cannot confirm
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
  return exact_relative_deviation(py::make_list({slope, intercept, r_squared}),
                                  py::make_list({line->slope, line->intercept, line->r_squared}));
}

pack::NativeResult la_least_squares_line_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    PyResult floats = la_check_line_fit(in, out);
    if (floats_confirm(floats) || work_limit_met(floats)) return floats;
    return exact_line_deviation(in, out);
  });
}

// ---- projection_matrix --------------------------------------------------------------------------

PyResult la_projection_matrix_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_exact_with_rank(py::py_arg(inputs, 0)));
  if (A.rank != A.columns) return refuse(kProjectionDependent);
  // P = (A (A^T A)^-1) A^T: exactly symmetric and idempotent before the rounding.
  QV_TRY(pseudo, inverse_product(A.transpose, A.exact, true));
  QV_TRY(P, la_multiply_matrices(A.exact, pseudo));
  QV_TRY(projection, la_convert_to_float(P));
  return with_output("projection", std::move(projection));
}

PyResult la_check_projection_properties(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(P, lookup(outputs, "projection"));
  QV_TRY(m, length(A));
  QV_TRY(n, la_count_columns(A));
  // Every row is tested, not only the first: a short row would otherwise be passed over by zip.
  if (!la_has_shape(P, m, m)) return la_get_fail_residual();
  QV_TRY(PP, la_multiply_matrices_float(P, P));
  QV_TRY(PA, la_multiply_matrices_float(P, A));
  QV_TRY(Pt, la_transpose_matrix(P));
  QV_TRY(e_sym, la_largest_deviation(P, Pt));
  QV_TRY(e_idem, la_largest_deviation(PP, P));
  QV_TRY(fix, la_largest_deviation(PA, A));
  QV_TRY(norm_a, la_compute_frobenius_norm(A));
  QV_TRY(e_fix, relative_to(fix, 1.0, norm_a));
  std::vector<Value> diagonal;
  for (std::int64_t i = 0; i < m; ++i) {
    QV_TRY(p, entry(P, i, i));
    diagonal.push_back(std::move(p));
  }
  QV_TRY(trace, fsum_of(std::move(diagonal)));
  QV_TRY(trace_difference, py::py_sub(trace, Value::int64(n)));
  QV_TRY(e_trace, py::py_abs(trace_difference));
  const Value measures[] = {e_sym, e_idem, e_fix, e_trace};
  return la_max_residual(measures);
}

pack::NativeResult la_projection_matrix_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_projection_properties);
}

// ---- pseudoinverse ------------------------------------------------------------------------------

PyResult la_pseudoinverse_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_exact_with_rank(py::py_arg(inputs, 0)));
  // Independent columns are tested first, so a square invertible A answers its exact inverse.
  PyResult X = A.rank == A.columns ? inverse_product(A.transpose, A.exact, true)
               : A.rank == A.rows  ? inverse_product(A.exact, A.transpose, false)
                                   : refuse(kNotFullRank);
  if (!X) return X;
  QV_TRY(pseudoinverse, la_convert_to_float(*X));
  return with_output("pseudoinverse", std::move(pseudoinverse));
}

PyResult la_check_penrose_conditions(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(X, lookup(outputs, "pseudoinverse"));
  QV_TRY(m, length(A));
  QV_TRY(n, la_count_columns(A));
  if (!la_has_shape(X, n, m)) return la_get_fail_residual();
  QV_TRY(M, la_multiply_matrices_float(A, X));
  QV_TRY(N, la_multiply_matrices_float(X, A));
  QV_TRY(norm_a, la_compute_frobenius_norm(A));
  QV_TRY(norm_x, la_compute_frobenius_norm(X));
  QV_TRY(sizes, py::py_mul(norm_a, norm_x));
  QV_TRY(s, la_at_least(1.0, sizes));

  // |P Q - R|_F: the Frobenius norm of one Penrose difference.
  auto difference_norm = [](const Value& P, const Value& Q, const Value& R) -> PyResult {
    QV_TRY(product, la_multiply_matrices_float(P, Q));
    QV_TRY(difference, la_difference_rows(product, R));
    return la_compute_frobenius_norm(difference);
  };
  // |M - M^T|_F for the two products that must be symmetric.
  auto asymmetry = [](const Value& M) -> PyResult {
    QV_TRY(Mt, la_transpose_matrix(M));
    QV_TRY(difference, la_difference_rows(M, Mt));
    return la_compute_frobenius_norm(difference);
  };
  QV_TRY(axa, difference_norm(M, A, A));
  QV_TRY(a_scale, py::py_mul(norm_a, s));
  QV_TRY(c1, relative_to(axa, kTinyScale, a_scale));
  QV_TRY(xax, difference_norm(N, X, X));
  QV_TRY(x_scale, py::py_mul(norm_x, s));
  QV_TRY(c2, relative_to(xax, kTinyScale, x_scale));
  QV_TRY(m_asymmetry, asymmetry(M));
  QV_TRY(c3, py::py_truediv(m_asymmetry, s));
  QV_TRY(n_asymmetry, asymmetry(N));
  QV_TRY(c4, py::py_truediv(n_asymmetry, s));
  const Value measures[] = {c1, c2, c3, c4};
  return la_max_residual(measures);
}

namespace {

// The claimed pseudoinverse against the exact one of the entries as read, entry by entry, each
// relative to itself (exact_relative_deviation). The Penrose products in floats see an entry only
// against |A| |X|, and on a graded or Jordan-like A a fault of 1e-6 in an entry far below |X| passes
// them; here it fails in any entry. FAIL_RESIDUAL where A has no full rank (the compute refuses it).
PyResult exact_pseudoinverse_deviation(const Value& A_in, const Value& X) {
  QV_TRY(A, read_exact_with_rank(A_in));
  PyResult exact = A.rank == A.columns ? inverse_product(A.transpose, A.exact, true)
                   : A.rank == A.rows  ? inverse_product(A.exact, A.transpose, false)
                                       : la_get_fail_residual();
  if (!exact) return exact;
  return exact_relative_deviation(X, *exact);
}

}  // namespace

pack::NativeResult la_pseudoinverse_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(penrose, la_check_penrose_conditions(in, out));
    QV_TRY(A, lookup(in, "A"));
    QV_TRY(X, lookup(out, "pseudoinverse"));
    QV_TRY(exact, exact_pseudoinverse_deviation(A, X));
    // The compute is exact: where the float conditions cannot confirm its rounding, the exact
    // comparison alone judges it.
    if (!la_residual_passes(penrose)) return exact;
    const Value measures[] = {penrose, exact};
    return la_max_residual(measures);
  });
}

}  // namespace qv::la
