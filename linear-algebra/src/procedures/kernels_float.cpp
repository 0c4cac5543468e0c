// The floating-point kernels. Each sum collects all of its terms first and hands them to one fsum,
// so the result does not depend on the order of the terms or on cancellation between them; an
// exact product (of Fractions or integers) is rounded once, when fsum reads it as a float. The
// matrix product and the Frobenius norm have fast paths on plain doubles for matrices of Floats and
// small Ints: the same products, the same fsum and the same steps, without a runtime value per term.
#include "procedures/kernels_float.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include "procedures/kernels_access.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/iter.hpp"
#include "py/records.hpp"
#include "py/work.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Value;

PyResult fsum_of(std::vector<Value> terms) { return pymath::py_fsum(py::make_list(std::move(terms))); }

// Appends x * x for every x of `sequence`, in iteration order.
PyResultOf<void> append_squares(const Value& sequence, std::vector<Value>& terms) {
  auto it = py::py_iter(sequence);
  if (!it) return std::unexpected(it.error());
  while (auto x = py::py_iter_next(*it)) {
    auto square = py::py_mul(*x, *x);
    if (!square) return std::unexpected(square.error());
    terms.push_back(std::move(*square));
  }
  return {};
}

// fsum(a * b for a, b in zip(u, v)).
PyResult paired_fsum(const Value& u, const Value& v) { return kernel_access::paired_sum(u, v, fsum_of); }

PyResult square_root(const PyResult& sum) {
  if (!sum) return sum;
  return pymath::pymath_call("sqrt", *sum);
}

// An entry whose products the runtime forms exactly as a double multiplication does: a Float, or an
// Int below 2^26 in magnitude (two such multiply to an Int that fsum reads exactly, and with a Float
// the runtime multiplies the Int's exact double).
std::optional<double> plain_double(const Value& v) {
  if (v.is(py::ValueKind::Float)) return v.float_value();
  constexpr std::int64_t kExactFactor = std::int64_t{1} << 26;
  if (v.is(py::ValueKind::Int) && v.int_value() > -kExactFactor && v.int_value() < kExactFactor)
    return static_cast<double>(v.int_value());
  return std::nullopt;
}

// The entries of a rectangular List of `cols`-entry row Lists, row by row, or nothing.
std::optional<std::vector<double>> plain_doubles(const Value& M, std::size_t cols) {
  if (!M.is(py::ValueKind::List)) return std::nullopt;
  std::vector<double> out;
  for (const Value& row : py::seq_record(M).items) {
    if (!row.is(py::ValueKind::List) || py::seq_record(row).items.size() != cols) return std::nullopt;
    for (const Value& x : py::seq_record(row).items) {
      auto d = plain_double(x);
      if (!d) return std::nullopt;
      out.push_back(*d);
    }
  }
  return out;
}

// la_multiply_matrices_float on doubles, where both matrices qualify: one counted * per term, charged
// an entry at a time (an fsum that overflows ends the product after its entry's products), and each
// entry the fsum of its terms in the classical order.
std::optional<PyResult> multiply_plain_doubles(const Value& A, const Value& B) {
  if (!A.is(py::ValueKind::List) || !B.is(py::ValueKind::List)) return std::nullopt;
  const auto& rows_b = py::seq_record(B).items;
  if (rows_b.empty() || !rows_b[0].is(py::ValueKind::List)) return std::nullopt;
  const std::size_t inner = rows_b.size(), p = py::seq_record(rows_b[0]).items.size();
  auto a = plain_doubles(A, inner);
  auto b = a && p > 0 ? plain_doubles(B, p) : std::nullopt;
  if (!b) return std::nullopt;
  const std::size_t m = a->size() / inner;
  std::vector<Value> product;
  product.reserve(m);
  std::vector<double> terms(inner);
  for (std::size_t i = 0; i < m; ++i) {
    std::vector<Value> row;
    row.reserve(p);
    for (std::size_t j = 0; j < p; ++j) {
      if (!py::work_step_many(inner)) return std::unexpected(py::work_limit_error());
      for (std::size_t t = 0; t < inner; ++t) terms[t] = (*a)[i * inner + t] * (*b)[t * p + j];
      auto sum = pymath::pymath_fsum_doubles(terms);
      if (!sum) return std::unexpected(sum.error());
      row.push_back(Value::float64(*sum));
    }
    product.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(product));
}

// la_compute_frobenius_norm where every entry of every row List qualifies: the same squares, steps
// and fsum.
std::optional<PyResult> frobenius_norm_of_plain_doubles(const Value& A) {
  if (!A.is(py::ValueKind::List)) return std::nullopt;
  std::vector<double> squares;
  for (const Value& row : py::seq_record(A).items) {
    if (!row.is(py::ValueKind::List)) return std::nullopt;
    for (const Value& x : py::seq_record(row).items) {
      auto d = plain_double(x);
      if (!d) return std::nullopt;
      squares.push_back(*d * *d);
    }
  }
  if (!py::work_step_many(squares.size())) return std::unexpected(py::work_limit_error());
  auto sum = pymath::pymath_fsum_doubles(squares);
  if (!sum) return std::unexpected(sum.error());
  return square_root(Value::float64(*sum));
}

}  // namespace

PyResult la_compute_vector_norm(const Value& v) {
  std::vector<Value> terms;
  if (auto done = append_squares(v, terms); !done) return std::unexpected(done.error());
  return square_root(fsum_of(std::move(terms)));
}

PyResult la_compute_frobenius_norm(const Value& A) {
  if (auto fast = frobenius_norm_of_plain_doubles(A)) return std::move(*fast);
  auto rows = py::py_iter(A);
  if (!rows) return std::unexpected(rows.error());
  std::vector<Value> terms;
  while (auto row = py::py_iter_next(*rows))
    if (auto done = append_squares(*row, terms); !done) return std::unexpected(done.error());
  return square_root(fsum_of(std::move(terms)));
}

PyResult la_dot_product(const Value& u, const Value& v) { return paired_fsum(u, v); }

PyResult la_multiply_matrix_vector(const Value& A, const Value& x) {
  auto rows = py::py_iter(A);
  if (!rows) return std::unexpected(rows.error());
  std::vector<Value> result;
  while (auto row = py::py_iter_next(*rows)) {
    auto sum = paired_fsum(*row, x);
    if (!sum) return sum;
    result.push_back(std::move(*sum));
  }
  return py::make_list(std::move(result));
}

PyResult la_multiply_matrices_float(const Value& A, const Value& B) {
  if (auto fast = multiply_plain_doubles(A, B)) return std::move(*fast);
  return kernel_access::multiply_rows_by_columns(A, B, fsum_of);
}

PyResult la_transpose_matrix(const Value& A) {
  auto rows = py::py_iter_collect(A);
  if (!rows) return std::unexpected(rows.error());
  auto tuples = py::py_zip(*rows);
  if (!tuples) return tuples;
  auto it = py::py_iter(*tuples);
  if (!it) return std::unexpected(it.error());
  std::vector<Value> result;
  while (auto tuple = py::py_iter_next(*it)) {
    auto entries = py::py_iter_collect(*tuple);
    if (!entries) return std::unexpected(entries.error());
    result.push_back(py::make_list(std::move(*entries)));
  }
  return py::make_list(std::move(result));
}

}  // namespace qv::la
