// The input readers and validators, the exact and float conversions, shape, identity, MAX_DIM and
// the value-lookup key. Every comparison against a limit goes through the runtime's counted <, so
// the readers spend work steps like the rest of a procedure.
#include "reading/readers.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "py/compare.hpp"
#include "py/iter.hpp"
#include "py/convert.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/subscript.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::Value;
using py::ValueKind;

bool is_sequence(const Value& v) { return v.is(ValueKind::List) || v.is(ValueKind::Tuple); }

Value length_value(std::size_t n) { return Value::int64(static_cast<std::int64_t>(n)); }

// name + rule, or name + before + limit + after: the Value error of a broken rule. The pieces are
// written as f-string fields, whose only failure (a BigInt limit over the digit limit) is returned.
PyResult refuse(const Value& name, std::string_view rule) {
  QV_TRY(text, py::pyfmt_format_plain(name));
  return std::unexpected(py::value_error(text + std::string(rule)));
}

PyResult refuse(const Value& name, std::string_view before, const Value& limit, std::string_view after) {
  QV_TRY(text, py::pyfmt_format_plain(name));
  QV_TRY(limit_text, py::pyfmt_format_plain(limit));
  return std::unexpected(py::value_error(text + std::string(before) + limit_text + std::string(after)));
}

// The elements of a List or a Tuple in place.
std::span<const Value> elements_of(const Value& sequence) {
  assert(is_sequence(sequence));
  return sequence.is(ValueKind::List) ? std::span<const Value>(py::seq_record(sequence).items)
                                      : std::span<const Value>(py::tuple_items(sequence));
}

// The elements of a List or a Tuple, shared.
py::PyResultOf<std::vector<Value>> items_of(const Value& sequence) { return py::py_iter_collect(sequence); }

// Each entry of a flat sequence made exact under `name`; the first failure is returned.
PyResult exact_entries(const Value& sequence, const Value& name) {
  QV_TRY(entries, items_of(sequence));
  std::vector<Value> exact;
  exact.reserve(entries.size());
  for (const Value& entry : entries) {
    QV_TRY(fraction, la_make_exact(entry, name));
    exact.push_back(std::move(fraction));
  }
  return py::make_list(std::move(exact));
}

struct MaxDimSlot {
  PyResult stored = Value::int64(10);
};

}  // namespace

PyResult la_get_max_dim() {
  // A thread_local made on first use and destroyed with its thread: the three states of the global
  // (not yet created, alive, destroyed) are exactly the language's, and no lock is needed.
  thread_local const MaxDimSlot slot;
  return slot.stored;
}

PyResult la_check_finite(const Value& value, const Value& name) {
  const ValueKind kind = value.kind();
  if (kind != ValueKind::Int && kind != ValueKind::BigInt && kind != ValueKind::Float) return refuse(name, kNotFinite);
  // math.isfinite converts its argument to a double first: an Int always converts to a finite one
  // and a Float is itself, so only a BigInt, whose conversion may overflow, needs the call.
  if (kind == ValueKind::Int) return value;
  if (kind == ValueKind::Float) return std::isfinite(value.float_value()) ? PyResult(value) : refuse(name, kNotFinite);
  QV_TRY(finite, pymath::pymath_call("isfinite", value));
  if (!py::py_truthy(finite)) return refuse(name, kNotFinite);
  return value;
}

PyResult la_make_exact(const Value& value, const Value& name) {
  // A Float is the exact value of its shortest repr digits, not its binary value (-0.0 is the
  // Fraction 0); an integer is itself.
  if (value.is(ValueKind::Int)) return py::make_fraction(py::Rational(value.int_value()));
  if (value.is(ValueKind::Float) && std::isfinite(value.float_value()))
    return py::make_fraction(py::rational_of_shortest_decimal(value.float_value()));
  // Refuses every other kind, and a BigInt beyond the float range as isfinite() does.
  QV_TRY_VOID(la_check_finite(value, name));
  assert(value.is(ValueKind::BigInt));
  return py::make_fraction(py::Rational::from_mpz(py::bigint_value(value)));
}

PyResult la_make_exact_matrix(const Value& matrix) {
  const Value name = py::make_str(kExactEntryName);
  QV_TRY(rows, items_of(matrix));
  std::vector<Value> exact_rows;
  exact_rows.reserve(rows.size());
  for (const Value& row : rows) {
    QV_TRY(exact_row, exact_entries(row, name));
    exact_rows.push_back(std::move(exact_row));
  }
  return py::make_list(std::move(exact_rows));
}

PyResult la_make_exact_vector(const Value& vector) { return exact_entries(vector, py::make_str(kExactEntryName)); }

py::PyResultOf<std::vector<std::span<const Value>>> la_matrix_rows(const Value& value, const Value& name,
                                                                    const Value& square, const Value& rows,
                                                                    const Value& cols, const Value& max_dim) {
  auto refused = [](PyResult r) { return std::unexpected(std::move(r.error())); };
  if (!is_sequence(value)) return refused(refuse(name, kNotMatrix));
  const std::span<const Value> row_values = elements_of(value);
  if (row_values.empty()) return refused(refuse(name, kNotMatrix));
  bool all_rows = true;
  for (const Value& row : row_values) all_rows = all_rows && is_sequence(row);
  if (!all_rows) return refused(refuse(name, kNotMatrix));

  std::vector<std::span<const Value>> entries;
  entries.reserve(row_values.size());
  for (const Value& row : row_values) entries.push_back(elements_of(row));
  const std::size_t width = entries.front().size();
  bool rectangular = true;
  for (const auto& row : entries) rectangular = rectangular && row.size() == width;
  if (!rectangular) return refused(refuse(name, kNotRectangular));

  for (const auto& row : entries) {
    for (const Value& entry : row) {
      if (auto finite = la_check_finite(entry, name); !finite) return std::unexpected(std::move(finite.error()));
    }
  }

  const Value row_count = length_value(entries.size());
  const Value width_value = length_value(width);
  if (py::py_truthy(square) && entries.size() != width) return refused(refuse(name, kNotSquare));
  if (!rows.is(ValueKind::None) && !py::py_eq(row_count, rows)) return refused(refuse(name, " must have ", rows, " rows"));
  if (!cols.is(ValueKind::None) && !py::py_eq(width_value, cols))
    return refused(refuse(name, " must have ", cols, " columns"));
  if (py::py_truthy(max_dim)) {
    QV_TRY(too_large, py::py_lt(max_dim, row_count));
    if (!too_large) {
      QV_TRY(too_wide, py::py_lt(max_dim, width_value));
      too_large = too_wide;
    }
    if (too_large) return refused(refuse(name, " may have at most ", max_dim, " rows and columns"));
  }
  return entries;
}

PyResult la_read_matrix(const Value& value, const Value& name, const Value& square, const Value& rows,
                        const Value& cols, const Value& max_dim) {
  QV_TRY(entries, la_matrix_rows(value, name, square, rows, cols, max_dim));
  std::vector<Value> result;
  result.reserve(entries.size());
  for (const auto& row : entries) result.push_back(py::make_list(std::vector<Value>(row.begin(), row.end())));
  return py::make_list(std::move(result));
}

py::PyResultOf<std::span<const Value>> la_vector_entries(const Value& value, const Value& name, const Value& length,
                                                         const Value& min_length, const Value& max_length) {
  if (!is_sequence(value)) return std::unexpected(refuse(name, kNotVector).error());
  const std::span<const Value> entries = elements_of(value);
  bool flat = true;
  for (const Value& entry : entries) flat = flat && !is_sequence(entry);
  if (!flat) return std::unexpected(refuse(name, kNotVector).error());

  for (const Value& entry : entries) {
    if (auto finite = la_check_finite(entry, name); !finite) return std::unexpected(std::move(finite.error()));
  }

  auto refused = [](PyResult r) { return std::unexpected(std::move(r.error())); };
  const Value count = length_value(entries.size());
  QV_TRY(too_short, py::py_lt(count, min_length));
  if (too_short) return refused(refuse(name, " needs at least ", min_length, " entries"));
  if (!length.is(ValueKind::None) && !py::py_eq(count, length))
    return refused(refuse(name, " must have exactly ", length, " entries"));
  if (!max_length.is(ValueKind::None)) {
    QV_TRY(too_long, py::py_lt(max_length, count));
    if (too_long) return refused(refuse(name, " allows at most ", max_length, " entries"));
  }
  return entries;
}

PyResult la_read_vector(const Value& value, const Value& name, const Value& length, const Value& min_length,
                        const Value& max_length) {
  QV_TRY(entries, la_vector_entries(value, name, length, min_length, max_length));
  return py::make_list(std::vector<Value>(entries.begin(), entries.end()));
}

PyResult la_read_symmetric_matrix(const Value& value, const Value& name) {
  QV_TRY(max_dim, la_get_max_dim());
  QV_TRY(matrix, la_read_matrix(value, name, Value::boolean(true), Value(), Value(), max_dim));
  const std::vector<Value>& rows = py::seq_record(matrix).items;
  const Value entry_name = py::make_str(kExactEntryName);
  // Every pair of the strict lower triangle is converted and compared before the decision, so an
  // entry that cannot be made exact is reported even when an earlier pair already differs.
  bool symmetric = true;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      QV_TRY(lower, la_make_exact(py::seq_record(rows[i]).items[j], entry_name));
      QV_TRY(upper, la_make_exact(py::seq_record(rows[j]).items[i], entry_name));
      symmetric = symmetric && py::py_eq(lower, upper);
    }
  }
  if (!symmetric) return refuse(name, kNotSymmetric);
  return matrix;
}

PyResult la_convert_to_float(const Value& x) {
  if (!is_sequence(x)) return py::py_float(x);
  // A list that holds itself would otherwise recurse without end.
  py::NestingGuard guard;
  if (!guard.ok()) return std::unexpected(py::nesting_error());
  QV_TRY(elements, items_of(x));
  std::vector<Value> converted;
  converted.reserve(elements.size());
  for (const Value& element : elements) {
    QV_TRY(f, la_convert_to_float(element));
    converted.push_back(std::move(f));
  }
  return py::make_list(std::move(converted));
}

PyResult la_get_shape(const Value& matrix) {
  // The truth test comes first and the first element is read before any length, so a number that
  // is true fails as not subscriptable and one that is false as having no len().
  if (py::py_truthy(matrix)) {
    QV_TRY(first, py::py_getitem(matrix, Value::int64(0)));
    if (is_sequence(first)) {
      QV_TRY(length, py::py_len(matrix));
      QV_TRY(width, py::py_len(first));
      return py::make_tuple({std::move(length), std::move(width)});
    }
  }
  QV_TRY(length, py::py_len(matrix));
  return py::make_tuple({std::move(length)});
}

PyResult la_make_identity(const Value& n) {
  QV_TRY(order, py::py_as_i64(n));
  if (order <= 0) return py::make_list();
  // n rows of n entries: refused like any other oversized build rather than exhausting memory.
  if (static_cast<std::uint64_t>(order) > py::kMaxBuildSize / static_cast<std::uint64_t>(order))
    return std::unexpected(py::unsupported_error(std::string(py::kBeyondSizeLimit)));
  const auto size = static_cast<std::size_t>(order);
  std::vector<Value> rows;
  rows.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    std::vector<Value> row(size, Value::float64(0.0));
    row[i] = Value::float64(1.0);
    rows.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(rows));
}

Value la_make_value_key(const py::Cell& values) {
  return py::make_function([values](std::span<const Value> args) -> PyResult {
    QV_TRY(sequence, py::py_cell_get(values));
    return py::py_getitem(sequence, py::py_arg(args, 0));
  });
}

py::PyResultOf<std::vector<double>> la_doubles_of(const py::Value& values) {
  QV_TRY(entries, py::py_iter_collect(values));
  std::vector<double> out;
  out.reserve(entries.size());
  for (const py::Value& e : entries) {
    QV_TRY(f, py::py_as_f64(e));
    out.push_back(f);
  }
  return out;
}

std::optional<std::vector<double>> la_finite_doubles_of(const py::Value& values) {
  if (!values.is(py::ValueKind::List)) return std::nullopt;
  const py::PyResultOf<std::vector<double>> doubles = la_doubles_of(values);
  if (!doubles || !std::ranges::all_of(*doubles, [](double x) { return std::isfinite(x); })) return std::nullopt;
  return *doubles;
}

}  // namespace qv::la
