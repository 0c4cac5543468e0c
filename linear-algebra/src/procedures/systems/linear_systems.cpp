// The direct linear-system capabilities, each compute beside its check: square systems by exact
// elimination, Cramer's rule for 2 x 2 and 3 x 3 systems, the reduced row echelon form, the
// classification by ranks and the Thomas algorithm. Every number is made exact before any
// arithmetic (a typed 0.1 is 1/10) and every answered number is the float of an exact value.
#include "procedures/systems/linear_systems.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "exact/decimal_units.hpp"
#include "exact/exact_reading.hpp"
#include "exact/answer_range.hpp"
#include "procedures/common/check.hpp"
#include "procedures/common/componentwise_check.hpp"
#include "exact/float_range.hpp"
#include "libm/libm.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/common/recompute.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::item;
using py::PyResult;
using py::Value;

// The most entries of the tridiagonal system's main diagonal: O(n) exact steps, but the fractions
// of a long sweep grow, so the size stays modest.
constexpr std::int64_t kTridiagonalMaxOrder = 200;

Value one_entry_dict(std::string_view key, Value value) {
  return py::make_dict({{py::make_str(key), std::move(value)}});
}

// The matrix input A read under its name, square or not, within MAX_DIM.
PyResult read_A(const Value& A, bool square, const Value& rows) {
  QV_TRY(max_dim, la_get_max_dim());
  return la_read_matrix(A, py::make_str("A"), Value::boolean(square), rows, Value::none(), max_dim);
}

// The right-hand side b: exactly `length` finite numbers, at least one.
PyResult read_b(const Value& b, const Value& length) {
  return la_read_vector(b, py::make_str("b"), length, Value::int64(1), Value::none());
}

// The entries of a vector, or of a matrix's rows, as doubles; nullopt when one is no real number
// that a float holds.
std::optional<std::vector<std::vector<double>>> float_rows(const Value& values, bool matrix) {
  if (!matrix) {
    std::optional<std::vector<double>> entries = la_finite_doubles_of(values);
    if (!entries) return std::nullopt;
    return std::vector<std::vector<double>>{std::move(*entries)};
  }
  if (!values.is(py::ValueKind::List)) return std::nullopt;
  std::vector<std::vector<double>> rows;
  for (const Value& item : py::seq_record(values).items) {
    std::optional<std::vector<double>> row = la_finite_doubles_of(item);
    if (!row) return std::nullopt;
    rows.push_back(std::move(*row));
  }
  return rows;
}

Value scaled_values(const std::vector<std::vector<double>>& rows, int e, bool matrix) {
  std::vector<Value> out;
  for (const auto& row : rows) {
    std::vector<Value> entries;
    for (double x : row) entries.push_back(Value::float64(la_times_power_of_two(x, -e)));
    if (!matrix) return py::make_list(std::move(entries));
    out.push_back(py::make_list(std::move(entries)));
  }
  return py::make_list(std::move(out));
}

// A x = b scaled by powers of two, exactly: A / 2^a, x / 2^c and b / 2^(a + c), with a and c the
// binary exponents of the largest |A_ij| and |x_j|. The residual ratio is the same as unscaled
// wherever no square or product leaves the float range, and measurable at 1e-300 and at 1e300,
// where the norms' squares would underflow to zero or overflow to infinity. Nothing when an entry
// is no finite float (the check then measures the system as it is).
struct ScaledSystem {
  Value A;
  Value x;
  Value b;
  int x_exponent = 0;  // x was scaled by 2^-x_exponent
};

std::optional<ScaledSystem> scaled_system(const Value& A, const Value& x, const Value& b) {
  const auto A_rows = float_rows(A, true);
  const auto x_rows = float_rows(x, false);
  const auto b_rows = float_rows(b, false);
  if (!A_rows || !x_rows || !b_rows) return std::nullopt;
  const int a = la_largest_binary_exponent(*A_rows);
  const int c = la_largest_binary_exponent(*x_rows);
  return ScaledSystem{scaled_values(*A_rows, a, true), scaled_values(*x_rows, c, false),
                      scaled_values(*b_rows, a + c, false), c};
}

// |b_i - sum_j a_ij x_j| / (sum_j |a_ij x_j| + |b_i|) for one row. Every term is formed from the
// mantissas of its factors and shifted by the row's largest exponent, so no product overflows or
// underflows on the way and a row of entries near 1e-300 is measured as one near 1; the sum is one
// correctly rounded fsum, the products rounded once each (an error of at most one rounding unit in
// the ratio). A row whose terms and b_i are all zero has nothing to measure and counts 0.
py::PyResultOf<double> row_backward_error(std::span<const double> row, std::span<const double> x, double b) {
  std::vector<ScaledDouble> terms;
  auto add = [&terms](double m, int e) {
    if (m != 0.0) terms.push_back({m, e});
  };
  for (std::size_t j = 0; j < row.size() && j < x.size(); ++j) {
    if (row[j] == 0.0 || x[j] == 0.0) continue;
    const auto [m_a, e_a] = la_fraction_and_exponent(row[j]);
    const auto [m_x, e_x] = la_fraction_and_exponent(x[j]);
    add(-(m_a * m_x), e_a + e_x);
  }
  const auto [m_b, e_b] = la_fraction_and_exponent(b);
  add(m_b, e_b);
  if (terms.empty()) return 0.0;
  int top = terms.front().exponent;
  for (const ScaledDouble& t : terms) top = std::max(top, t.exponent);
  std::vector<double> shifted;
  double size = 0.0;
  for (const ScaledDouble& t : terms) {
    const double part = la_times_power_of_two(t.fraction, t.exponent - top);
    shifted.push_back(part);
    size += std::fabs(part);
  }
  QV_TRY(residual, pymath::pymath_fsum_doubles(shifted));
  return std::fabs(residual) / size;
}

}  // namespace

py::PyResultOf<double> la_componentwise_backward_error(std::span<const std::vector<double>> A,
                                                       std::span<const double> x, std::span<const double> b) {
  auto finite = [](std::span<const double> v) {
    return std::all_of(v.begin(), v.end(), [](double e) { return std::isfinite(e); });
  };
  if (!finite(x) || !finite(b)) return std::numeric_limits<double>::quiet_NaN();
  double largest = 0.0;
  for (std::size_t i = 0; i < A.size() && i < b.size(); ++i) {
    if (!finite(A[i])) return std::numeric_limits<double>::quiet_NaN();
    QV_TRY(row, row_backward_error(A[i], x, b[i]));
    largest = std::max(largest, row);
  }
  return largest;
}

PyResult la_measure_componentwise_backward_error(const Value& A, const Value& x, const Value& b) {
  QV_TRY(rows, py::py_iter_collect(A));
  std::vector<std::vector<double>> matrix;
  for (const Value& row : rows) {
    QV_TRY(doubles, la_doubles_of(row));
    if (!matrix.empty() && doubles.size() != matrix.front().size()) return la_get_fail_residual();
    matrix.push_back(std::move(doubles));
  }
  QV_TRY(x_doubles, la_doubles_of(x));
  QV_TRY(b_doubles, la_doubles_of(b));
  if (matrix.empty() || x_doubles.size() != matrix.front().size() || b_doubles.size() != matrix.size())
    return la_get_fail_residual();
  QV_TRY(omega, la_componentwise_backward_error(matrix, x_doubles, b_doubles));
  return Value::float64(omega);
}

PyResult la_solve_linear_system_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_A(py::py_arg(inputs, 0), true, Value::none()));
  QV_TRY(n, py::py_len(A));
  QV_TRY(b, read_b(py::py_arg(inputs, 1), n));
  // A = 10^q D: D y = b is solved, x = 10^-q y exactly, at the cost of a matrix near 1.
  QV_TRY(exact_A, la_make_exact_matrix_in_decimal_units(A));
  QV_TRY(exact_b, la_make_exact_vector(b));
  QV_TRY(y, la_solve_square_system(exact_A.matrix(), exact_b));
  QV_TRY(solution, la_float_answers(la_exact_times_power_of_ten(y, -exact_A.q()), "solution"));
  return one_entry_dict("solution", std::move(solution));
}

PyResult la_check_solution_residual(const Value& inputs, const Value& outputs, const Value& key) {
  QV_TRY(A_typed, la_input(inputs, "A"));
  QV_TRY(b_typed, la_input(inputs, "b"));
  QV_TRY(x_claimed, py::py_getitem(outputs, key));
  QV_TRY(x_length, py::py_len(x_claimed));
  QV_TRY(first_row, item(A_typed, 0));
  QV_TRY(columns, py::py_len(first_row));
  if (!py::py_eq(x_length, columns)) return la_get_fail_residual();
  const std::optional<ScaledSystem> scaled = scaled_system(A_typed, x_claimed, b_typed);
  const Value& A = scaled ? scaled->A : A_typed;
  const Value& x = scaled ? scaled->x : x_claimed;
  const Value& b = scaled ? scaled->b : b_typed;
  QV_TRY(y, la_multiply_matrix_vector(A, x));
  QV_TRY(r, la_subtract_entries(y, b));
  QV_TRY(residual_norm, la_compute_vector_norm(r));
  QV_TRY(norm_A, la_compute_frobenius_norm(A));
  // Entries of x below the normal floats carry their rounding, at most |A| sqrt(n) of it in A x.
  QV_TRY(rounding, py::py_mul(norm_A, Value::float64(libm::libm_sqrt(static_cast<double>(x_length.int_value())) *
                                                     la_subnormal_rounding(scaled ? scaled->x_exponent : 0))));
  QV_TRY(beyond, py::py_sub(residual_norm, rounding));
  QV_TRY(positive, py::py_lt(Value::float64(0.0), beyond));
  const Value numerator = positive ? beyond : Value::float64(0.0);
  QV_TRY(norm_x, la_compute_vector_norm(x));
  QV_TRY(product, py::py_mul(norm_A, norm_x));
  QV_TRY(norm_b, la_compute_vector_norm(b));
  QV_TRY(sum, py::py_add(product, norm_b));
  // max keeps the floor unless the sum is strictly greater, so a NaN sum leaves 1e-300.
  const Value candidates[] = {Value::float64(1e-300), sum};
  QV_TRY(denominator, py::py_min_max(candidates, true));
  return py::py_truediv(numerator, denominator);
}

namespace {

// |A x - b|_i against (|A| |x| + |b|)_i in exact arithmetic, with A and b the exact values the
// compute solved with: the componentwise backward error, which also bounds the normwise residual.
// Exact, because the floats of a subnormal b differ from it (7.457e-320 by 3e-5 of itself), so a
// float residual withheld the exact solution, and no product of entries leaves the floats.
PyResult exact_solution_residual(const Value& in, const Value& out) {
  QV_TRY(A, la_input(in, "A"));
  QV_TRY(b, la_input(in, "b"));
  QV_TRY(x, la_input(out, "solution"));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(columns, py::py_len(first_row));
  QV_TRY(count, py::py_len(x));
  if (!py::py_eq(count, columns)) return la_get_fail_residual();
  QV_TRY(exact_A, la_make_exact_matrix(A));
  QV_TRY(exact_b, la_make_exact_vector(b));
  return la_componentwise_residual(exact_A, x, exact_b, true, RoundedFactor::kRight);
}

}  // namespace

pack::NativeResult la_solve_linear_system_check(PyResult computed, const pack::InputMap& inputs) {
  // A componentwise measure sees a wrong component of a row far below the largest, and is
  // unchanged when rows or columns are scaled.
  return la_run_check(std::move(computed), inputs, exact_solution_residual);
}

PyResult la_solve_cramer(const Value& A, const Value& b, const Value& n) {
  QV_TRY(read, read_A(A, true, n));
  QV_TRY(rhs, read_b(b, n));
  QV_TRY(M, la_make_exact_matrix(read));
  QV_TRY(e, la_make_exact_vector(rhs));
  QV_TRY(D, la_compute_determinant(M));
  if (py::py_eq(D, Value::int64(0))) return la_refuse(kCramerSingular);
  const std::vector<Value>& rows = py::seq_record(M).items;
  const std::vector<Value>& column = py::seq_record(e).items;
  std::vector<Value> solution;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    // A_j: A with column j replaced by b.
    std::vector<Value> replaced;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::vector<Value> row = py::seq_record(rows[i]).items;
      row[j] = column[i];
      replaced.push_back(py::make_list(std::move(row)));
    }
    QV_TRY(D_j, la_compute_determinant(py::make_list(std::move(replaced))));
    QV_TRY(quotient, py::py_truediv(D_j, D));
    solution.push_back(std::move(quotient));
  }
  // The components rounded together: a tiny one rounds beside larger ones, a solution all of whose
  // components lie below the float range is refused with its size.
  QV_TRY(floats, la_float_answers(py::make_list(std::move(solution)), "solution"));
  // The determinant is refused when no float holds it: 1e-400 shown as 0.0 would call the matrix
  // singular beside its unique solution.
  QV_TRY(det, la_float_answer(D, "det"));
  return py::make_dict({{py::make_str("solution"), std::move(floats)}, {py::make_str("det"), det}});
}

PyResult la_solve_2x2_system_compute(std::span<const Value> inputs) {
  return la_solve_cramer(py::py_arg(inputs, 0), py::py_arg(inputs, 1), Value::int64(2));
}

PyResult la_solve_3x3_system_compute(std::span<const Value> inputs) {
  return la_solve_cramer(py::py_arg(inputs, 0), py::py_arg(inputs, 1), Value::int64(3));
}

pack::NativeResult la_solve_2x2_system_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(solution, exact_solution_residual(in, out));
    QV_TRY(det, la_measure_determinant_residual(in, out, py::make_str("det")));
    const Value residuals[] = {solution, det};
    return la_max_residual(residuals);
  });
}

PyResult la_rref_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_A(py::py_arg(inputs, 0), false, Value::none()));
  QV_TRY(exact, la_make_exact_matrix(A));
  QV_TRY(reduced, la_compute_rref(exact));
  QV_TRY(R, item(reduced, 0));
  QV_TRY(pivots, item(reduced, 1));
  QV_TRY(rref, la_float_answers(R, "rref"));
  QV_TRY(pivot_list, py::py_iter_collect(pivots));
  std::vector<Value> one_based;
  for (const Value& c : pivot_list) {
    QV_TRY(column, py::py_add(c, Value::int64(1)));
    QV_TRY(column_float, py::py_float(column));
    one_based.push_back(std::move(column_float));
  }
  QV_TRY(rank, py::py_float(Value::int64(static_cast<std::int64_t>(pivot_list.size()))));
  return py::make_dict({{py::make_str("rref"), rref},
                        {py::make_str("pivot_columns"), py::make_list(std::move(one_based))},
                        {py::make_str("rank"), rank}});
}

pack::NativeResult la_rref_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      la_recompute_verification(la_rref_compute, {"A"}, {"rref", "pivot_columns", "rank"}));
}

PyResult la_linear_system_classification_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_A(py::py_arg(inputs, 0), false, Value::none()));
  QV_TRY(m, py::py_len(A));
  QV_TRY(b, read_b(py::py_arg(inputs, 1), m));
  // Both ranks are those of A divided by its power of ten (10^-q A), or with its columns divided
  // by theirs where they lie far apart, made once.
  QV_TRY(in_units, la_make_exact_matrix_in_decimal_units(A));
  const Value exact_A = la_columns_divided_far_from_one(in_units.matrix()).value_or(in_units.matrix());
  QV_TRY(rank_A, la_compute_rank(exact_A));
  QV_TRY(exact_b, la_make_exact_vector(b));
  // [A | b]: each row of A followed by its entry of b, in new lists.
  const std::vector<Value>& rows = py::seq_record(exact_A).items;
  const std::vector<Value>& column = py::seq_record(exact_b).items;
  std::vector<Value> augmented;
  for (std::size_t i = 0; i < rows.size() && i < column.size(); ++i) {
    std::vector<Value> row = py::seq_record(rows[i]).items;
    row.push_back(column[i]);
    augmented.push_back(py::make_list(std::move(row)));
  }
  QV_TRY(rank_augmented, la_compute_rank(py::make_list(std::move(augmented))));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, py::py_len(first_row));
  // Appending a column never lowers the rank: a higher augmented rank is an inconsistent system,
  // otherwise full column rank leaves no free variable.
  QV_TRY(inconsistent, py::py_lt(rank_A, rank_augmented));
  const std::string_view solutions = inconsistent ? "none" : py::py_eq(rank_A, n) ? "unique" : "infinitely many";
  QV_TRY(rank_A_float, py::py_float(rank_A));
  QV_TRY(rank_augmented_float, py::py_float(rank_augmented));
  return py::make_dict({{py::make_str("solutions"), py::make_str(solutions)},
                        {py::make_str("rank_A"), rank_A_float},
                        {py::make_str("rank_augmented"), rank_augmented_float}});
}

pack::NativeResult la_linear_system_classification_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      la_recompute_verification(la_linear_system_classification_compute, {"A", "b"},
                                                {"solutions", "rank_A", "rank_augmented"}));
}

PyResult la_tridiagonal_solve_compute(std::span<const Value> inputs) {
  const Value none = Value::none();
  const Value one = Value::int64(1);
  // The main diagonal fixes n, so it is read first; the others must then have n - 1 or n entries.
  QV_TRY(diag, la_read_vector(py::py_arg(inputs, 1), py::make_str("diag"), none, Value::int64(2),
                              Value::int64(kTridiagonalMaxOrder)));
  QV_TRY(n_value, py::py_len(diag));
  QV_TRY(off_length, py::py_sub(n_value, one));
  QV_TRY(sub, la_read_vector(py::py_arg(inputs, 0), py::make_str("sub"), off_length, one, none));
  QV_TRY(sup, la_read_vector(py::py_arg(inputs, 2), py::make_str("sup"), off_length, one, none));
  QV_TRY(d, la_read_vector(py::py_arg(inputs, 3), py::make_str("d"), n_value, one, none));

  QV_TRY(zero, la_fraction_zero());
  const Value zero_list = py::make_list({zero});
  // a[i] multiplies x[i - 1] in row i and c[i] multiplies x[i + 1]: each padded with a zero.
  QV_TRY(sub_exact, la_make_exact_vector(sub));
  QV_TRY(a, py::py_add(zero_list, sub_exact));
  QV_TRY(b, la_make_exact_vector(diag));
  QV_TRY(sup_exact, la_make_exact_vector(sup));
  QV_TRY(c, py::py_add(sup_exact, zero_list));
  QV_TRY(rhs, la_make_exact_vector(d));
  QV_TRY(c_prime, py::py_mul(zero_list, n_value));
  QV_TRY(d_prime, py::py_mul(zero_list, n_value));

  const std::int64_t n = n_value.int_value();
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(after_first, py::py_lt(Value::int64(0), Value::int64(i)));
    QV_TRY(a_i, item(a, i));
    Value m = zero;
    std::int64_t previous = 0;
    if (after_first) {
      QV_TRY(previous_index, kernel_access::counted_sub(i, 1));
      previous = previous_index;
      QV_TRY(c_previous, item(c_prime, previous));
      QV_TRY(product, py::py_mul(a_i, c_previous));
      m = std::move(product);
    }
    QV_TRY(b_i, item(b, i));
    QV_TRY(pivot, py::py_sub(b_i, m));
    // No row exchange: the Thomas algorithm stops at the first zero pivot.
    if (py::py_eq(pivot, Value::int64(0))) return la_refuse(kThomasZeroPivot);
    QV_TRY(c_i, item(c, i));
    QV_TRY(c_quotient, py::py_truediv(c_i, pivot));
    QV_TRY_VOID(kernel_access::set_item(c_prime, i, std::move(c_quotient)));
    QV_TRY(rhs_i, item(rhs, i));
    Value numerator = rhs_i;
    if (after_first) {
      QV_TRY(d_previous, item(d_prime, previous));
      QV_TRY(product, py::py_mul(a_i, d_previous));
      QV_TRY(difference, py::py_sub(rhs_i, product));
      numerator = std::move(difference);
    }
    QV_TRY(d_quotient, py::py_truediv(numerator, pivot));
    QV_TRY_VOID(kernel_access::set_item(d_prime, i, std::move(d_quotient)));
  }

  QV_TRY(x, py::py_mul(zero_list, n_value));
  for (std::int64_t i = n - 1; i >= 0; --i) {
    QV_TRY(last, kernel_access::counted_sub(n, 1));
    QV_TRY(before_last, py::py_lt(Value::int64(i), Value::int64(last)));
    QV_TRY(d_i, item(d_prime, i));
    if (before_last) {
      QV_TRY(next_index, kernel_access::counted_add(i, 1));
      QV_TRY(c_i, item(c_prime, i));
      QV_TRY(x_next, item(x, next_index));
      QV_TRY(product, py::py_mul(c_i, x_next));
      QV_TRY(x_i, py::py_sub(d_i, product));
      QV_TRY_VOID(kernel_access::set_item(x, i, std::move(x_i)));
    } else {
      QV_TRY_VOID(kernel_access::set_item(x, last, std::move(d_i)));
    }
  }
  QV_TRY(solution, la_float_answers(x, "solution"));
  return one_entry_dict("solution", std::move(solution));
}

pack::NativeResult la_tridiagonal_solve_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(diag, la_input(in, "diag"));
    QV_TRY(n_value, py::py_len(diag));
    QV_TRY(x, la_input(out, "solution"));
    QV_TRY(x_length, py::py_len(x));
    if (!py::py_eq(x_length, n_value)) return la_get_fail_residual();
    QV_TRY(sub, la_input(in, "sub"));
    QV_TRY(sup, la_input(in, "sup"));
    QV_TRY(d, la_input(in, "d"));
    // The dense matrix, its band taken from the input floats themselves.
    const std::int64_t n = n_value.int_value();
    std::vector<Value> rows;
    for (std::int64_t i = 0; i < n; ++i) {
      std::vector<Value> row;
      for (std::int64_t j = 0; j < n; ++j) {
        Value value = Value::float64(0.0);
        if (j == i) {
          QV_TRY(diagonal, item(diag, i));
          value = std::move(diagonal);
        } else if (j == i - 1) {
          QV_TRY(below, item(sub, j));
          value = std::move(below);
        } else if (j == i + 1) {
          QV_TRY(above, item(sup, i));
          value = std::move(above);
        }
        row.push_back(std::move(value));
      }
      rows.push_back(py::make_list(std::move(row)));
    }
    const Value system = py::make_dict({{py::make_str("A"), py::make_list(std::move(rows))}, {py::make_str("b"), d}});
    return la_check_solution_residual(system, out, py::make_str("solution"));
  });
}

}  // namespace qv::la
