// The sparse-matrix capabilities, each compute beside its check. CSR arrays are read and validated
// in one place (la_csr_to_dense_compute) and their values summed exactly; the compressed forms scan
// the dense matrix and keep its nonzero floats as they are, and their checks rebuild the matrix from
// the claimed arrays after testing their structure.
#include "procedures/systems/sparse_matrices.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "reading/kernels_access.hpp"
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

namespace qv::la {
namespace {

using kernel_access::entry;
using kernel_access::item;
using py::PyResult;
using py::Value;
using py::ValueKind;

// The sparse capabilities' size limit, rows and columns alike: the literal 50, not MAX_DIM, since
// storage and products cost only O(rows x columns).
constexpr std::int64_t kSparseMaxDim = 50;

Value int_value(std::size_t n) { return Value::int64(static_cast<std::int64_t>(n)); }

// A count read as a machine integer: a Bool or an Int as it is, a BigInt beyond 64 bits and any
// other kind refused.
py::PyResultOf<std::int64_t> read_count(const Value& v) {
  if (v.is(ValueKind::Bool) || v.is(ValueKind::Int)) return py::small_int_of(v);
  if (v.is(ValueKind::BigInt)) return std::unexpected(py::unsupported_error("an integer beyond 64 bits"));
  return std::unexpected(py::type_error("an integer is required"));
}

// int(v) read as a machine integer.
py::PyResultOf<std::int64_t> truncated(const Value& v) {
  QV_TRY(whole, py::py_int(v));
  return read_count(whole);
}

// Whether 0 <= v < bound, both comparisons counted, the second only when the first holds.
py::PyResultOf<bool> in_index_range(const Value& v, const Value& bound) {
  QV_TRY(low, py::py_le(Value::int64(0), v));
  if (!low) return false;
  return py::py_lt(v, bound);
}

// Steps 4 to 6 of reading CSR arrays: the column count, the arrays' consistency, then whole
// indices within range and at most kSparseMaxDim rows; each group's first failing test refuses.
py::PyResultOf<void> validate_csr(const std::vector<Value>& data, const std::vector<Value>& indices,
                                  const std::vector<Value>& indptr, const Value& ncols) {
  auto refuse = [](std::string_view message) { return std::unexpected(py::value_error(std::string(message))); };
  auto ncols_refusal = [&] { return refuse(kNcolsRange); };
  if (ncols.is(ValueKind::Bool)) return ncols_refusal();
  QV_TRY(whole_ncols, py::py_int(ncols));
  if (!py::py_eq(ncols, whole_ncols)) return ncols_refusal();
  QV_TRY(at_least_one, py::py_le(Value::int64(1), ncols));
  if (!at_least_one) return ncols_refusal();
  QV_TRY(at_most_fifty, py::py_le(ncols, Value::int64(kSparseMaxDim)));
  if (!at_most_fifty) return ncols_refusal();

  auto inconsistent = [&] { return refuse(kInconsistentCsr); };
  if (indices.size() != data.size()) return inconsistent();
  if (!py::py_eq(indptr.front(), Value::int64(0))) return inconsistent();
  if (!py::py_eq(indptr.back(), int_value(data.size()))) return inconsistent();
  for (std::size_t i = 0; i + 1 < indptr.size(); ++i) {
    QV_TRY(decreases, py::py_lt(indptr[i + 1], indptr[i]));
    if (decreases) return inconsistent();
  }

  auto out_of_range = [&] { return refuse(kCsrIndexRange); };
  for (const std::vector<Value>* array : {&indices, &indptr})
    for (const Value& v : *array) {
      QV_TRY(whole, py::py_int(v));
      if (!py::py_eq(v, whole)) return out_of_range();
    }
  for (const Value& j : indices) {
    QV_TRY(valid, in_index_range(j, ncols));
    if (!valid) return out_of_range();
  }
  if (indptr.size() - 1 > static_cast<std::size_t>(kSparseMaxDim)) return out_of_range();
  return {};
}

// line_count x line_length or its transpose, as the compressed direction says.
struct Lines {
  std::int64_t count;
  std::int64_t length;
};

Lines lines_of(std::int64_t rows, std::int64_t columns, bool by_rows) {
  return by_rows ? Lines{rows, columns} : Lines{columns, rows};
}

// |a - b| / scale for the entries of two matrices paired by position, appended to `deviations`.
// Dividing each deviation keeps the maximum what max(|a - b|) / scale gives (rounding is monotone),
// while a NaN deviation stays NaN for la_max_residual to catch.
py::PyResultOf<void> append_entry_deviations(const Value& X, const Value& Y, const Value& scale,
                                             std::vector<Value>& deviations) {
  QV_TRY(x_rows, py::py_iter_collect(X));
  QV_TRY(y_rows, py::py_iter_collect(Y));
  for (std::size_t i = 0; i < x_rows.size() && i < y_rows.size(); ++i) {
    QV_TRY(x_entries, py::py_iter_collect(x_rows[i]));
    QV_TRY(y_entries, py::py_iter_collect(y_rows[i]));
    for (std::size_t j = 0; j < x_entries.size() && j < y_entries.size(); ++j) {
      QV_TRY(difference, py::py_sub(x_entries[j], y_entries[j]));
      QV_TRY(deviation, py::py_abs(difference));
      QV_TRY(relative, py::py_truediv(deviation, scale));
      deviations.push_back(std::move(relative));
    }
  }
  return {};
}

// max(f, max(|a_ij|)) for f = la_answer_floor(A): relative to A's largest entry below 1 as well,
// so that a rebuilt entry of 1e-200 off by a millionth fails as one of 1 does.
PyResult entry_scale(const Value& A) {
  QV_TRY(rows, py::py_iter_collect(A));
  std::vector<Value> candidates{Value::float64(la_answer_floor(A))};
  for (const Value& row : rows) {
    QV_TRY(entries, py::py_iter_collect(row));
    for (const Value& e : entries) {
      QV_TRY(magnitude, py::py_abs(e));
      candidates.push_back(std::move(magnitude));
    }
  }
  return py::py_min_max(candidates, true);
}

// The verification of a compressed form: its structure first (FAIL_RESIDUAL at the first defect),
// then the matrix rebuilt from it against A, and the count and density against the arrays.
PyResult compressed_form_reference(const Value& inputs, const Value& result, bool by_rows) {
  QV_TRY(A, la_input(inputs, "A"));
  QV_TRY(rows, kernel_access::length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(columns, kernel_access::length(first_row));
  const Lines lines = lines_of(rows, columns, by_rows);
  QV_TRY(data, la_input(result, "data"));
  QV_TRY(indices, la_input(result, "indices"));
  QV_TRY(indptr, la_input(result, "indptr"));
  QV_TRY(data_entries, py::py_iter_collect(data));
  QV_TRY(index_entries, py::py_iter_collect(indices));
  QV_TRY(pointers, py::py_iter_collect(indptr));
  const Value stored = int_value(data_entries.size());

  if (pointers.size() != static_cast<std::size_t>(lines.count + 1)) return la_get_fail_residual();
  if (!py::py_eq(pointers.front(), Value::int64(0))) return la_get_fail_residual();
  if (!py::py_eq(pointers.back(), stored)) return la_get_fail_residual();
  if (index_entries.size() != data_entries.size()) return la_get_fail_residual();
  for (const Value& value : data_entries)
    if (py::py_eq(value, Value::int64(0))) return la_get_fail_residual();

  for (std::int64_t k = 0; k < lines.count; ++k) {
    QV_TRY(decreases, py::py_lt(pointers[k + 1], pointers[k]));
    if (decreases) return la_get_fail_residual();
  }
  const Value line_length = Value::int64(lines.length);
  for (const Value& c : index_entries) {
    QV_TRY(valid, in_index_range(c, line_length));
    if (!valid) return la_get_fail_residual();
  }
  for (std::int64_t r = 0; r < lines.count; ++r) {
    QV_TRY(start, truncated(pointers[r]));
    QV_TRY(end, truncated(pointers[r + 1]));
    for (std::int64_t k = start; k <= end - 2; ++k) {
      QV_TRY(next, item(indices, k + 1));
      QV_TRY(current, item(indices, k));
      QV_TRY(not_increasing, py::py_le(next, current));
      if (not_increasing) return la_get_fail_residual();
    }
  }

  QV_TRY(dense,
         la_expand_sparse(data, indices, indptr, Value::int64(lines.count), line_length, Value::boolean(by_rows)));
  QV_TRY(scale, entry_scale(A));
  std::vector<Value> deviations;
  QV_TRY_VOID(append_entry_deviations(dense, A, scale, deviations));
  QV_TRY(nnz, la_input(result, "nnz"));
  QV_TRY(nnz_difference, py::py_sub(nnz, stored));
  QV_TRY(nnz_deviation, py::py_abs(nnz_difference));
  QV_TRY(density, la_input(result, "density"));
  QV_TRY(area, py::py_mul(Value::int64(rows), Value::int64(columns)));
  QV_TRY(expected_density, py::py_truediv(stored, area));
  QV_TRY(density_difference, py::py_sub(density, expected_density));
  QV_TRY(density_deviation, py::py_abs(density_difference));
  deviations.push_back(std::move(nnz_deviation));
  deviations.push_back(std::move(density_deviation));
  return la_max_residual(deviations);
}

}  // namespace

PyResult la_csr_to_dense_compute(std::span<const Value> inputs) {
  const Value none = Value::none();
  QV_TRY(data, la_read_vector(py::py_arg(inputs, 0), py::make_str("data"), none, Value::int64(0), none));
  QV_TRY(indices, la_read_vector(py::py_arg(inputs, 1), py::make_str("indices"), none, Value::int64(0), none));
  QV_TRY(indptr, la_read_vector(py::py_arg(inputs, 2), py::make_str("indptr"), none, Value::int64(2), none));
  const Value& ncols = py::py_arg(inputs, 3);
  const std::vector<Value>& values = py::seq_record(data).items;
  const std::vector<Value>& columns = py::seq_record(indices).items;
  const std::vector<Value>& pointers = py::seq_record(indptr).items;
  QV_TRY_VOID(validate_csr(values, columns, pointers, ncols));

  std::vector<Value> exact;
  for (const Value& value : values) {
    QV_TRY(e, la_make_exact(value, py::make_str(kExactEntryName)));
    exact.push_back(std::move(e));
  }
  QV_TRY(width, truncated(ncols));
  QV_TRY(zero, la_fraction_zero());
  std::vector<Value> rows;
  for (std::size_t r = 0; r + 1 < pointers.size(); ++r)
    rows.push_back(py::make_list(std::vector<Value>(static_cast<std::size_t>(width), zero)));
  // Duplicate columns within a row are summed exactly, in the order they are stored.
  for (std::size_t r = 0; r + 1 < pointers.size(); ++r) {
    QV_TRY(start, truncated(pointers[r]));
    QV_TRY(end, truncated(pointers[r + 1]));
    for (std::int64_t k = start; k < end; ++k) {
      QV_TRY(j, truncated(columns[static_cast<std::size_t>(k)]));
      QV_TRY(cell, item(rows[r], j));
      QV_TRY(sum, py::py_iadd(cell, exact[static_cast<std::size_t>(k)]));
      QV_TRY_VOID(kernel_access::set_item(rows[r], j, std::move(sum)));
    }
  }
  QV_TRY(dense, la_float_answers(py::make_list(std::move(rows)), "dense"));
  return py::make_dict({{py::make_str("dense"), dense}});
}

pack::NativeResult la_csr_to_dense_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(
      std::move(computed), inputs,
      la_recompute_verification(la_csr_to_dense_compute, {"data", "indices", "indptr", "ncols"}, {"dense"}));
}

PyResult la_sparse_matvec_compute(std::span<const Value> inputs) {
  // x is read first: its length is the column count the CSR arrays are validated against.
  QV_TRY(x, la_read_vector(py::py_arg(inputs, 3), py::make_str("x"), Value::none(), Value::int64(1),
                           Value::int64(kSparseMaxDim)));
  QV_TRY(length, py::py_len(x));
  const Value arrays[] = {py::py_arg(inputs, 0), py::py_arg(inputs, 1), py::py_arg(inputs, 2), length};
  QV_TRY(expanded, la_csr_to_dense_compute(arrays));
  QV_TRY(A, la_input(expanded, "dense"));
  QV_TRY(exact_x, la_make_exact_vector(x));
  const std::vector<Value>& x_entries = py::seq_record(exact_x).items;
  QV_TRY(rows, py::py_iter_collect(A));
  std::vector<Value> product;
  for (const Value& row : rows) {
    QV_TRY(entries, py::py_iter_collect(row));
    std::vector<Value> terms;
    for (std::size_t j = 0; j < entries.size() && j < x_entries.size(); ++j) {
      // The dense entry is a float already; its shortest decimal is what the user's sum meant.
      QV_TRY(a, la_make_exact(entries[j], py::make_str(kExactEntryName)));
      QV_TRY(term, py::py_mul(a, x_entries[j]));
      terms.push_back(std::move(term));
    }
    QV_TRY(zero, la_fraction_zero());
    QV_TRY(sum, py::py_sum(py::make_list(std::move(terms)), zero));
    product.push_back(std::move(sum));
  }
  // The exact sums rounded together: a tiny entry rounds beside larger ones, a product all of whose
  // entries lie below the float range is refused with its size.
  QV_TRY(floats, la_float_answers(py::make_list(std::move(product)), "product"));
  return py::make_dict({{py::make_str("product"), std::move(floats)}});
}

pack::NativeResult la_sparse_matvec_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(
      std::move(computed), inputs,
      la_recompute_verification(la_sparse_matvec_compute, {"data", "indices", "indptr", "x"}, {"product"}));
}

PyResult la_compress_sparse(const Value& A_in, const Value& by_rows_flag) {
  QV_TRY(A, la_read_matrix(A_in, py::make_str("A"), Value::boolean(false), Value::none(), Value::none(),
                           Value::int64(kSparseMaxDim)));
  QV_TRY(rows, kernel_access::length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(columns, kernel_access::length(first_row));
  const bool by_rows = py::py_truthy(by_rows_flag);
  const Lines lines = lines_of(rows, columns, by_rows);
  std::vector<Value> data;
  std::vector<Value> indices;
  std::vector<Value> indptr{Value::int64(0)};
  for (std::int64_t i = 0; i < lines.count; ++i) {
    for (std::int64_t j = 0; j < lines.length; ++j) {
      QV_TRY(x, by_rows ? entry(A, i, j) : entry(A, j, i));
      // Numeric equality, so -0.0 is a zero and is not stored.
      if (py::py_eq(x, Value::int64(0))) continue;
      QV_TRY(stored, py::py_float(x));
      data.push_back(std::move(stored));
      indices.push_back(Value::int64(j));
    }
    indptr.push_back(int_value(data.size()));
  }
  const Value nnz = int_value(data.size());
  QV_TRY(area, py::py_mul(Value::int64(rows), Value::int64(columns)));
  QV_TRY(density, py::py_truediv(nnz, area));
  return py::make_dict({{py::make_str("data"), py::make_list(std::move(data))},
                        {py::make_str("indices"), py::make_list(std::move(indices))},
                        {py::make_str("indptr"), py::make_list(std::move(indptr))},
                        {py::make_str("nnz"), nnz},
                        {py::make_str("density"), density}});
}

PyResult la_csr_format_compute(std::span<const Value> inputs) {
  return la_compress_sparse(py::py_arg(inputs, 0), Value::boolean(true));
}

PyResult la_csc_format_compute(std::span<const Value> inputs) {
  return la_compress_sparse(py::py_arg(inputs, 0), Value::boolean(false));
}

pack::NativeResult la_csr_format_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      [](const Value& in, const Value& out) { return compressed_form_reference(in, out, true); });
}

pack::NativeResult la_csc_format_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      [](const Value& in, const Value& out) { return compressed_form_reference(in, out, false); });
}

PyResult la_expand_sparse(const Value& data, const Value& indices, const Value& indptr, const Value& line_count,
                          const Value& line_length, const Value& by_rows) {
  QV_TRY(count, read_count(line_count));
  std::vector<Value> lines;
  for (std::int64_t i = 0; i < count; ++i) {
    QV_TRY(line, py::py_mul(py::make_list({Value::float64(0.0)}), line_length));
    lines.push_back(std::move(line));
  }
  for (std::int64_t i = 0; i < count; ++i) {
    QV_TRY(start_pointer, item(indptr, i));
    QV_TRY(end_pointer, item(indptr, i + 1));
    QV_TRY(start, truncated(start_pointer));
    QV_TRY(end, truncated(end_pointer));
    for (std::int64_t k = start; k < end; ++k) {
      QV_TRY(index, item(indices, k));
      QV_TRY(c, truncated(index));
      QV_TRY(cell, item(lines[static_cast<std::size_t>(i)], c));
      QV_TRY(value, item(data, k));
      QV_TRY(sum, py::py_iadd(cell, value));
      QV_TRY_VOID(kernel_access::set_item(lines[static_cast<std::size_t>(i)], c, std::move(sum)));
    }
  }
  const Value matrix = py::make_list(std::move(lines));
  if (py::py_truthy(by_rows)) return matrix;
  return la_transpose_matrix(matrix);
}

}  // namespace qv::la
