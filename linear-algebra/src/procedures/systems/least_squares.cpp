// The least-squares solution of a tall system beside its check, and the exact normal-equations
// solve that the polynomial fit shares. Every refusal and pivot is decided exactly, so a typed 0.1
// is 1/10 and a dependence is never hidden by rounding.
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

constexpr std::string_view kFewerEquations = "fewer equations than unknowns: the least-squares solution is not unique";
constexpr std::string_view kDependentColumns =
    "the columns are linearly dependent: the least-squares solution is not unique";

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

}  // namespace

PyResult la_solve_normal_equations(const Value& A, const Value& b) {
  // A = 10^q D has the normal equations of D for 10^q x: solved on D, at the cost of a matrix near 1.
  if (auto divided = la_divided_far_from_one(A)) {
    QV_TRY(y, la_solve_normal_equations(divided->matrix(), b));
    return la_exact_times_power_of_ten(y, -divided->q());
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
  const Value x = la_exact_times_power_of_ten(y, -in_units.q());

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
    const Value measures[] = {e1, e2, e3};
    QV_TRY(floats, la_max_residual(measures));
    // The solution is computed exactly; where the float measures cannot confirm it (rows 1e20 apart,
    // or a condition near 1e14, leave A^T (b - A x) below the rounding of its own terms), each entry
    // is judged against the exact solution of the entries as read instead.
    // The exact residual norm e4 judges the claimed norm either way.
    QV_TRY(judged, la_floats_else_exact(floats, [&]() -> PyResult {
      QV_TRY(exact_a, la_make_exact_matrix(A_in));
      QV_TRY(exact_b, la_make_exact_vector(b_in));
      PyResult solution = la_solve_normal_equations(exact_a, exact_b);
      if (!solution) return la_get_fail_residual();
      return la_entrywise_residual(x_out, *solution, EntryFloor::kSmallestNormal);
    }));
    const Value joined[] = {judged, e4};
    return la_max_residual(joined);
  });
}

}  // namespace qv::la
