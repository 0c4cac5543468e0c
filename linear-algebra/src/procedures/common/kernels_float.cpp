// The floating-point kernels. Each sum collects all of its terms first and hands them to one fsum,
// so the result does not depend on the order of the terms or on cancellation between them; an
// exact product (of Fractions or integers) is rounded once, when fsum reads it as a float. The
// matrix product and the Frobenius norm have fast paths on plain doubles for matrices of Floats and
// small Ints: the same products, the same fsum and the same steps, without a runtime value per term.
//
// The norms keep a scale, as the reference libraries' nrm2 does: a sum of squares overflows for
// entries above about 1e154 and loses its digits to underflow below about 1e-154. Where the literal
// sum's root is above 2^486 (or the sum overflowed), or below 2^-486, the entries are
// scaled by the power of two that brings the largest near 1, squared and summed, and the root is
// scaled back. Inside that band the literal result is returned, so every norm of ordinary size is
// unchanged bit for bit; the band's ends leave a sum of at least 2^-972, where a subnormal square's
// rounding is below 2^-100 of it. A sum whose every square underflowed to 0 is taken with the scale
// as well, so only a vector of zeros has the norm 0.0: a nonzero difference of 1e-200 between two
// unit vectors is an angle, not parallel vectors, and a reduced vector of that length is independent.
// Only a method's working column of rounding residue keeps the 0 (la_compute_residue_norm).
#include "procedures/common/kernels_float.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "reading/kernels_access.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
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

std::optional<double> plain_double(const Value& v);
PyResult fsum_of_doubles(std::span<const double> terms);

// fsum(a * b for a, b in zip(u, v)); for two Lists of plain entries, the same products, steps and
// fsum on doubles.
PyResult paired_fsum(const Value& u, const Value& v) {
  if (u.is(py::ValueKind::List) && v.is(py::ValueKind::List)) {
    const auto& a = py::seq_record(u).items;
    const auto& b = py::seq_record(v).items;
    const std::size_t n = std::min(a.size(), b.size());
    std::vector<double> products;
    products.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto x = plain_double(a[i]);
      const auto y = x ? plain_double(b[i]) : std::nullopt;
      if (!y) break;
      products.push_back(*x * *y);
    }
    if (products.size() == n) {
      if (!py::work_step_many(n)) return std::unexpected(py::work_limit_error());
      return fsum_of_doubles(products);
    }
  }
  return kernel_access::paired_sum(u, v, fsum_of);
}

PyResult square_root(const PyResult& sum) {
  if (!sum) return sum;
  return pymath::pymath_call("sqrt", *sum);
}

// Roots of literal sums of squares inside [kLowestLiteralRoot, kHighestLiteralRoot] are kept.
constexpr double kLowestLiteralRoot = float_range::power(-float_range::kLiteralRootBand);
constexpr double kHighestLiteralRoot = float_range::power(float_range::kLiteralRootBand);

bool literal_norm_holds(const PyResult& norm) {
  if (!norm) return norm.error().kind != py::PyErrorKind::Overflow;
  if (!norm->is(py::ValueKind::Float)) return true;
  const double x = norm->float_value();
  return x >= kLowestLiteralRoot && x <= kHighestLiteralRoot;
}

// The norm of `values` with a scale kept: 2^e sqrt(fsum((x 2^-e)^2)), 2^e near the largest
// magnitude. An entry that no float can hold (an Int or Fraction beyond 1e308) leaves `literal`,
// the unscaled result, as the answer; so does a vector of zeros.
PyResult scaled_norm(const std::vector<Value>& values, PyResult literal) {
  std::vector<double> entries;
  entries.reserve(values.size());
  double largest = 0.0;
  for (const Value& x : values) {
    auto d = py::py_as_f64(x);
    if (!d || !(*d - *d == 0.0)) return literal;
    entries.push_back(*d);
    largest = std::max(largest, *d < 0 ? -*d : *d);
  }
  if (largest == 0.0) return literal;
  const int e = la_binary_exponent(largest);
  for (double& x : entries) {
    const double scaled = la_times_power_of_two(x, -e);
    x = scaled * scaled;
  }
  if (!py::work_step_many(entries.size())) return std::unexpected(py::work_limit_error());
  auto sum = pymath::pymath_fsum_doubles(entries);
  if (!sum) return std::unexpected(sum.error());
  QV_TRY(root, pymath::pymath_call("sqrt", Value::float64(*sum)));
  return Value::float64(la_times_power_of_two(root.float_value(), e));
}

// The entries of a vector, as a for-loop visits them.
PyResultOf<void> append_entries(const Value& sequence, std::vector<Value>& out) {
  auto it = py::py_iter(sequence);
  if (!it) return std::unexpected(it.error());
  while (auto x = py::py_iter_next(*it)) out.push_back(std::move(*x));
  return {};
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

// The squares append_squares forms, as doubles with their steps charged, where every entry of the
// List qualifies; none otherwise.
std::optional<PyResultOf<std::vector<double>>> plain_squares(const Value& v) {
  if (!v.is(py::ValueKind::List)) return std::nullopt;
  const auto& entries = py::seq_record(v).items;
  std::vector<double> squares;
  squares.reserve(entries.size());
  for (const Value& x : entries) {
    auto d = plain_double(x);
    if (!d) return std::nullopt;
    squares.push_back(*d * *d);
  }
  if (!py::work_step_many(squares.size())) return std::unexpected(py::work_limit_error());
  return squares;
}

// fsum of the squares as fsum_of reads them: the Floats' doubles, bit for bit.
PyResult fsum_of_doubles(std::span<const double> terms) {
  auto sum = pymath::pymath_fsum_doubles(terms);
  if (!sum) return std::unexpected(sum.error());
  return Value::float64(*sum);
}

PyResult vector_norm(const Value& v, bool residue_is_zero) {
  PyResult literal = Value::none();
  if (auto squares = plain_squares(v)) {
    if (!*squares) return std::unexpected(squares->error());
    literal = square_root(fsum_of_doubles(**squares));
  } else {
    std::vector<Value> terms;
    if (auto done = append_squares(v, terms); !done) return std::unexpected(done.error());
    literal = square_root(fsum_of(std::move(terms)));
  }
  if (literal_norm_holds(literal)) return literal;
  if (residue_is_zero && literal && literal->is(py::ValueKind::Float) && literal->float_value() == 0.0) return literal;
  std::vector<Value> values;
  if (auto done = append_entries(v, values); !done) return literal;
  return scaled_norm(values, std::move(literal));
}

}  // namespace

PyResult la_compute_vector_norm(const Value& v) { return vector_norm(v, false); }

PyResult la_compute_residue_norm(const Value& v) { return vector_norm(v, true); }

PyResult la_compute_vector_norm_of_doubles(std::span<const double> entries) {
  std::vector<double> squares(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) squares[i] = entries[i] * entries[i];
  if (!py::work_step_many(squares.size())) return std::unexpected(py::work_limit_error());
  PyResult literal = square_root(fsum_of_doubles(squares));
  if (literal_norm_holds(literal)) return literal;
  std::vector<Value> values;
  values.reserve(entries.size());
  for (double x : entries) values.push_back(Value::float64(x));
  return scaled_norm(values, std::move(literal));
}

PyResult la_compute_frobenius_norm(const Value& A) {
  PyResult literal = [&A]() -> PyResult {
    if (auto fast = frobenius_norm_of_plain_doubles(A)) return std::move(*fast);
    auto rows = py::py_iter(A);
    if (!rows) return std::unexpected(rows.error());
    std::vector<Value> terms;
    while (auto row = py::py_iter_next(*rows))
      if (auto done = append_squares(*row, terms); !done) return std::unexpected(done.error());
    return square_root(fsum_of(std::move(terms)));
  }();
  if (literal_norm_holds(literal)) return literal;
  std::vector<Value> values;
  auto rows = py::py_iter(A);
  if (!rows) return literal;
  while (auto row = py::py_iter_next(*rows))
    if (auto done = append_entries(*row, values); !done) return literal;
  return scaled_norm(values, std::move(literal));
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
