// The LU solver of inverse iteration. The factors stay runtime Lists of Floats inside the solve
// function's closure, and every product and fsum is the runtime's, so a solve is the same bits and
// the same counted steps as the algorithm written out over Values.
#include "procedures/eigen/kernels_lu_solver.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "reading/eigen_access.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/convert.hpp"
#include "py/records.hpp"
#include "py/work.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using kernel_access::set_entry;
using kernel_access::set_item;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// The stand-in for an exactly zero pivot: tiny against the matrix, never 0, so that the solve never
// divides by zero. The 1e-300 keeps it positive for a zero matrix as well.
constexpr double kZeroPivotFloor = 1e-300;
constexpr double kZeroPivotRelative = 1e-15;

struct Factors {
  std::int64_t n = 0;
  Value permutation;  // List of Ints: position i holds input row permutation[i]
  Value lower;        // List of n rows of n Floats; the unit diagonal is implicit, never stored
  Value upper;        // the working matrix; only its entries on and above the diagonal are read
};

// fsum(row[j] * y[j] for j in [from, to)). Where every factor is a Float (the factors always are,
// and so is each entry of y a product meets, but for a b of complex numbers), the products are
// formed as doubles: each is the runtime's product of two Floats, one IEEE multiplication counted as
// one step before it is formed, and the fsum of doubles is the runtime's fsum of those Floats. An
// inverse iteration of 20,000 steps spent a third of its time building and reading those Floats.
PyResult partial_dot(const Value& row, const std::vector<Value>& y, std::int64_t from, std::int64_t to) {
  if (row.is(py::ValueKind::List) && from <= to) {
    const std::vector<Value>& entries = py::seq_record(row).items;
    bool floats = to <= static_cast<std::int64_t>(entries.size()) && to <= static_cast<std::int64_t>(y.size());
    for (std::int64_t j = from; floats && j < to; ++j)
      floats = entries[static_cast<std::size_t>(j)].is(py::ValueKind::Float) &&
               y[static_cast<std::size_t>(j)].is(py::ValueKind::Float);
    if (floats) {
      thread_local std::vector<double> products;
      products.clear();
      for (std::int64_t j = from; j < to; ++j) {
        if (!py::work_step()) return std::unexpected(py::work_limit_error());
        const auto k = static_cast<std::size_t>(j);
        products.push_back(entries[k].float_value() * y[k].float_value());
      }
      QV_TRY(total, pymath::pymath_fsum_doubles(products));
      return Value::float64(total);
    }
  }
  std::vector<Value> products;
  if (to > from) products.reserve(static_cast<std::size_t>(to - from));
  for (std::int64_t j = from; j < to; ++j) {
    QV_TRY(r, item(row, j));
    QV_TRY(p, py::py_mul(r, y[static_cast<std::size_t>(j)]));
    products.push_back(std::move(p));
  }
  return pymath::py_fsum(py::make_list(std::move(products)));
}

PyResult la_lu_solve(const Factors& f, const Value& b) {
  std::vector<Value> y;
  y.reserve(static_cast<std::size_t>(f.n));
  for (std::int64_t i = 0; i < f.n; ++i) {
    QV_TRY(source, item(f.permutation, i));
    QV_TRY(source_index, py::py_as_i64(source));
    QV_TRY(entry_b, item(b, source_index));
    y.push_back(std::move(entry_b));
  }
  for (std::int64_t i = 0; i < f.n; ++i) {
    QV_TRY(row, item(f.lower, i));
    QV_TRY(sum, partial_dot(row, y, 0, i));
    QV_TRY(updated, py::py_sub(y[static_cast<std::size_t>(i)], sum));
    y[static_cast<std::size_t>(i)] = std::move(updated);
  }
  for (std::int64_t i = f.n - 1; i >= 0; --i) {
    QV_TRY(row, item(f.upper, i));
    QV_TRY(sum, partial_dot(row, y, i + 1, f.n));
    QV_TRY(difference, py::py_sub(y[static_cast<std::size_t>(i)], sum));
    QV_TRY(pivot, item(row, i));
    QV_TRY(solved, py::py_truediv(difference, pivot));
    y[static_cast<std::size_t>(i)] = std::move(solved);
  }
  return py::make_list(std::move(y));
}

// Rows i and p of a List exchanged in one step (also when i == p).
PyResultOf<void> exchange(const Value& list, std::int64_t i, std::int64_t p) {
  QV_TRY(at_i, item(list, i));
  QV_TRY(at_p, item(list, p));
  QV_TRY_VOID(set_item(list, i, std::move(at_p)));
  return set_item(list, p, std::move(at_i));
}

// U[i] = [a - m * b for a, b in zip(U[i], U[k])]: a new row, as long as the shorter of the two.
PyResultOf<void> eliminate_row(const Value& U, std::int64_t i, std::int64_t k, const Value& m) {
  QV_TRY(row_i, item(U, i));
  QV_TRY(row_k, item(U, k));
  const auto& a = py::seq_record(row_i).items;
  const auto& b = py::seq_record(row_k).items;
  std::vector<Value> reduced;
  for (std::size_t j = 0; j < a.size() && j < b.size(); ++j) {
    QV_TRY(mb, py::py_mul(m, b[j]));
    QV_TRY(difference, py::py_sub(a[j], mb));
    reduced.push_back(std::move(difference));
  }
  return set_item(U, i, py::make_list(std::move(reduced)));
}

}  // namespace

PyResult la_make_lu_solver(const Value& M) {
  Factors f;
  QV_TRY(n, length(M));
  f.n = n;
  QV_TRY(upper, la_convert_to_float(M));
  f.upper = std::move(upper);
  f.permutation = py::make_list(la_make_range(0, n, 1));
  std::vector<Value> lower_rows;
  for (std::int64_t i = 0; i < n; ++i)
    lower_rows.push_back(py::make_list(std::vector<Value>(static_cast<std::size_t>(n), Value::float64(0.0))));
  f.lower = py::make_list(std::move(lower_rows));
  for (std::int64_t k = 0; k < n; ++k) {
    QV_TRY(p, la_pivot_row(f.upper, k, k, n));
    QV_TRY(pivot, entry(f.upper, p, k));
    if (py::py_eq(pivot, Value::int64(0))) {
      QV_TRY(norm, la_compute_frobenius_norm(M));
      QV_TRY(size, eigen_access::at_least_one(norm));
      QV_TRY(relative, py::py_mul(Value::float64(kZeroPivotRelative), size));
      QV_TRY(replacement, py::py_add(Value::float64(kZeroPivotFloor), relative));
      QV_TRY_VOID(set_entry(f.upper, p, k, std::move(replacement)));
    }
    QV_TRY_VOID(exchange(f.upper, k, p));
    QV_TRY_VOID(exchange(f.lower, k, p));
    QV_TRY_VOID(exchange(f.permutation, k, p));
    for (std::int64_t i = k + 1; i < n; ++i) {
      QV_TRY(below, entry(f.upper, i, k));
      QV_TRY(diagonal, entry(f.upper, k, k));
      QV_TRY(m, py::py_truediv(below, diagonal));
      QV_TRY_VOID(set_entry(f.lower, i, k, m));
      QV_TRY_VOID(eliminate_row(f.upper, i, k, m));
    }
  }
  return py::make_function(
      [f = std::move(f)](std::span<const Value> args) -> PyResult { return la_lu_solve(f, py::py_arg(args, 0)); });
}

}  // namespace qv::la
