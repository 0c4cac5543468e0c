// The matrix capabilities that read a property of one matrix: transpose, trace, rank and inverse,
// each compute beside its check.
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "exact/answer_range.hpp"
#include "procedures/common/check.hpp"
#include "exact/componentwise_residual.hpp"
#include "exact/exact_reading.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/work.hpp"
#include "pyfrac/fraction_new.hpp"

namespace qv::la {
namespace {

using kernel_access::entry;
using kernel_access::length;
using matrix_access::dimensions;
using matrix_access::lookup;
using matrix_access::measure_against_recompute;
using matrix_access::read_matrix;
using matrix_access::scaled_deviation;
using matrix_access::with_output;
using py::PyResult;
using py::Value;

}  // namespace

// ---- matrix_transpose ---------------------------------------------------------------------------

PyResult la_matrix_transpose_compute(std::span<const Value> inputs) {
  // A is read in place, its entries only converted, never kept. Its rows are all as long as the
  // first, so the columns zip(*A) would give are the positions of the first row.
  QV_TRY(rows, matrix_access::matrix_rows(py::py_arg(inputs, 0), "A", false, Value::int64(0)));
  // The transpose does no arithmetic, so its entries are not made exact: each keeps its own float.
  const std::size_t width = rows.front().size();
  std::vector<Value> transpose;
  transpose.reserve(width);
  for (std::size_t j = 0; j < width; ++j) {
    std::vector<Value> row;
    row.reserve(rows.size());
    for (const std::span<const Value> a_row : rows) {
      QV_TRY(f, py::py_float(a_row[j]));
      row.push_back(std::move(f));
    }
    transpose.push_back(py::make_list(std::move(row)));
  }
  return with_output("transpose", py::make_list(std::move(transpose)));
}

pack::NativeResult la_matrix_transpose_check(PyResult computed, const pack::InputMap& inputs) {
  // Compared with A itself, position by position: nothing of the compute is reused.
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& outputs) -> PyResult {
    QV_TRY(T, lookup(outputs, "transpose"));
    QV_TRY(A, lookup(in, "A"));
    QV_TRY(shape, dimensions(A));
    const auto [rows, columns] = shape;
    if (!la_has_shape(T, columns, rows)) return la_get_fail_residual();
    // |t - a| / max(f, |a|) for f = la_answer_floor(A), 1 from a size of 1 on; two Floats are
    // measured in doubles with the same operations and the steps of their - and of
    // scaled_deviation's < and /.
    constexpr std::uint64_t kSteps = 3;
    const double floor = la_answer_floor(A);
    auto deviation = [floor](const Value& t, const Value& a) -> PyResult {
      if (t.is(py::ValueKind::Float) && a.is(py::ValueKind::Float)) {
        if (!py::work_step_many(kSteps)) return std::unexpected(py::work_limit_error());
        return Value::float64(
            matrix_access::scaled_deviation_of_floats(t.float_value() - a.float_value(), std::fabs(a.float_value()), floor));
      }
      QV_TRY(difference, py::py_sub(t, a));
      QV_TRY(magnitude, py::py_abs(a));
      return scaled_deviation(difference, magnitude, floor);
    };
    std::vector<Value> deviations;
    deviations.reserve(static_cast<std::size_t>(rows * columns));
    const auto t_rows = matrix_access::rows_in_place(T, columns, rows);
    const auto a_rows = matrix_access::rows_in_place(A, rows, columns);
    if (t_rows && a_rows) {
      for (std::size_t i = 0; i < a_rows->size(); ++i) {
        for (std::size_t j = 0; j < (*a_rows)[i].size(); ++j) {
          QV_TRY(e, deviation((*t_rows)[j][i], (*a_rows)[i][j]));
          deviations.push_back(std::move(e));
        }
      }
      return la_max_residual(deviations);
    }
    for (std::int64_t i = 0; i < rows; ++i) {
      for (std::int64_t j = 0; j < columns; ++j) {
        QV_TRY(t, entry(T, j, i));
        QV_TRY(a, entry(A, i, j));
        QV_TRY(e, deviation(t, a));
        deviations.push_back(std::move(e));
      }
    }
    return la_max_residual(deviations);
  });
}

// ---- matrix_trace -------------------------------------------------------------------------------

PyResult la_matrix_trace_compute(std::span<const Value> inputs) {
  // A is read in place: only its diagonal is used.
  QV_TRY(rows, matrix_access::matrix_rows(py::py_arg(inputs, 0), "A", true, Value::int64(0)));
  const Value entry_name = py::make_str(kExactEntryName);
  std::vector<Value> diagonal;
  diagonal.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    QV_TRY(exact, la_make_exact(rows[i][i], entry_name));
    diagonal.push_back(std::move(exact));
  }
  auto zero = pyfrac::pyfrac_new(std::span<const Value>{});
  if (!zero) return zero;
  auto sum = py::py_sum(py::make_list(std::move(diagonal)), std::move(*zero));
  if (!sum) return sum;
  // Rounded once: 0.1 + 0.2 on the diagonal is the float nearest 3/10, not 0.30000000000000004. A
  // sum beyond the float range is refused as too large.
  QV_TRY(trace, la_float_answer(*sum, "trace"));
  return with_output("trace", std::move(trace));
}

pack::NativeResult la_matrix_trace_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& outputs) -> PyResult {
    auto A = lookup(in, "A");
    if (!A) return A;
    auto recomputed = la_matrix_trace_compute(std::span<const Value>(&*A, 1));
    if (!recomputed) return recomputed;
    auto e = lookup(*recomputed, "trace");
    if (!e) return e;
    auto t = lookup(outputs, "trace");
    if (!t) return t;
    auto difference = py::py_sub(*t, *e);
    if (!difference) return difference;
    auto magnitude = py::py_abs(*e);
    if (!magnitude) return magnitude;
    // An overflowed trace measures inf - inf, a NaN, which the check protocol turns into a failure.
    // Relative to the exact trace's own size below 1 (la_answer_floor), so that a trace of 1e-200
    // off by a millionth fails as one of 1 does.
    return scaled_deviation(*difference, *magnitude, la_answer_floor(*e));
  });
}

// ---- matrix_rank --------------------------------------------------------------------------------

PyResult la_matrix_rank_compute(std::span<const Value> inputs) {
  auto max_dim = la_get_max_dim();
  if (!max_dim) return max_dim;
  auto A = read_matrix(py::py_arg(inputs, 0), "A", false, *max_dim);
  if (!A) return A;
  // Exact elimination over the typed decimals: [[1, 0.1], [3, 0.3]] has rank 1, which the binary
  // values of 0.1 and 0.3 would not give.
  auto exact = la_make_exact_matrix(*A);
  if (!exact) return exact;
  auto rank = la_compute_rank(*exact);
  if (!rank) return rank;
  auto answer = py::py_float(*rank);
  if (!answer) return answer;
  return with_output("rank", std::move(*answer));
}

pack::NativeResult la_matrix_rank_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& outputs) -> PyResult {
    auto A = lookup(in, "A");
    if (!A) return A;
    static constexpr std::string_view kKeys[] = {"rank"};
    return measure_against_recompute(outputs, la_matrix_rank_compute(std::span<const Value>(&*A, 1)), kKeys);
  });
}

// ---- matrix_inverse -----------------------------------------------------------------------------

PyResult la_matrix_inverse_compute(std::span<const Value> inputs) {
  auto max_dim = la_get_max_dim();
  if (!max_dim) return max_dim;
  auto A = read_matrix(py::py_arg(inputs, 0), "A", true, *max_dim);
  if (!A) return A;
  auto exact = la_make_exact_matrix(*A);
  if (!exact) return exact;
  // Singular exactly when a column has no pivot; a tiny nonzero pivot such as 1e-300 is a pivot.
  auto inverse = la_invert_matrix_to_floats(*exact);
  if (!inverse) return inverse;
  return with_output("inverse", std::move(*inverse));
}

PyResult la_measure_inverse_residual(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(X, lookup(outputs, "inverse"));
  QV_TRY(n, length(A));
  if (!la_has_shape(X, n, n)) return la_get_fail_residual();
  // A X - I and X A - I entry by entry against |A| |X| and |X| |A|, with A the exact matrix the
  // compute inverted: a rounded exact inverse stays within about 2^-52 of each entry's own size,
  // so a wrong entry far below the largest fails, where a residual divided by |A| |X| (1e250 for
  // rows 1e140 apart) passed a doubled largest entry.
  // Each matrix is read once for both products, to integers over one common denominator. A of
  // Floats and Ints (every matrix a request sends) is read by the same shortest decimals as
  // la_make_exact_matrix reads it, and a rounded inverse by its bits, straight from the numbers;
  // anything else through its rationals. The residuals are ratios of the exact entries, the same
  // whatever the common denominators.
  std::optional<IntegerRows> a = la_number_rows_on_common_denominator(A, FloatReading::kShortestDecimal);
  std::optional<IntegerRows> x = a ? la_number_rows_on_common_denominator(X, FloatReading::kBinary) : std::nullopt;
  if (!x) {
    QV_TRY(exact, la_make_exact_matrix(A));
    const auto exact_a = la_exact_rows(exact);
    const auto exact_x = exact_a ? la_exact_rows(X) : std::nullopt;
    if (!exact_x || exact_a->empty()) return la_get_fail_residual();
    a = la_on_common_denominator(*exact_a);
    x = la_on_common_denominator(*exact_x);
  }
  const IntegerRows identity = la_integer_identity(a->num.size());
  QV_TRY(right, la_integer_componentwise_residual(*a, *x, identity, false, RoundedFactor::kRight));
  QV_TRY(left, la_integer_componentwise_residual(*x, *a, identity, false, RoundedFactor::kLeft));
  QV_TRY(fail, la_get_fail_residual());
  const Value residuals[] = {right ? Value::float64(*right) : fail, left ? Value::float64(*left) : fail};
  return la_max_residual(residuals);
}

pack::NativeResult la_matrix_inverse_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_measure_inverse_residual);
}

}  // namespace qv::la
