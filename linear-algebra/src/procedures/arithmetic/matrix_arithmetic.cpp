// The arithmetic matrix capabilities: product, power, Kronecker product, sum, difference and scalar
// multiple, each compute beside its check, and the shape test and deviation measure the checks share.
// The computes work over Fractions; the checks re-derive the answer independently in floating point.
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "exact/exact_decimal.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "py/work.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using matrix_access::dimensions;
using matrix_access::lookup;
using matrix_access::measure_against_recompute;
using matrix_access::matrix_rows;
using matrix_access::read_matrix;
using matrix_access::refuse;
using matrix_access::kEntrywiseDeviationSteps;
using matrix_access::scaled_deviation;
using matrix_access::scaled_deviation_of_floats;
using matrix_access::with_output;
using py::PyResult;
using py::PyResultOf;
using py::Value;
using py::ValueKind;

constexpr std::string_view kColumnsMismatch = "the number of columns of A must equal the number of rows of B";
constexpr std::string_view kBadExponent = "k must be a whole number from 0 to 64";
constexpr std::string_view kPowerTooLarge = "the entries of A^k are too large for floating-point numbers";
constexpr std::string_view kShapesDiffer = "A and B must have the same shape";

// The power's and the Kronecker product's own size limit: their results grow with the size (a 6 x 6
// Kronecker square is already 36 x 36) and the power's exact entries with k.
constexpr std::int64_t kSmallMatrixLimit = 6;
constexpr std::int64_t kLargestExponent = 64;

bool is_sequence(const Value& v) { return v.is(ValueKind::List) || v.is(ValueKind::Tuple); }

// The probe vectors of the product check, m entries each: all ones, 1 .. m, and alternating signs.
std::array<std::vector<py::Rational>, 3> exact_probes(std::int64_t m) {
  std::array<std::vector<py::Rational>, 3> probes;
  for (std::int64_t j = 0; j < m; ++j) {
    probes[0].emplace_back(1);
    probes[1].emplace_back(j + 1);
    probes[2].emplace_back(j % 2 == 0 ? 1 : -1);
  }
  return probes;
}

// The sum of the squares of every entry.
py::Rational squared_norm(const std::vector<std::vector<py::Rational>>& rows) {
  py::Rational sum;
  for (const auto& row : rows)
    for (const py::Rational& x : row) sum = sum + x * x;
  return sum;
}

// Whether every entry of a matrix of Floats is finite.
PyResultOf<bool> all_finite(const Value& matrix) {
  auto rows = py::py_iter_collect(matrix);
  if (!rows) return std::unexpected(rows.error());
  for (const Value& row : *rows) {
    auto entries = py::py_iter_collect(row);
    if (!entries) return std::unexpected(entries.error());
    for (const Value& x : *entries) {
      auto finite = pymath::pymath_call("isfinite", x);
      if (!finite) return std::unexpected(finite.error());
      if (!py::py_truthy(*finite)) return false;
    }
  }
  return true;
}

// The one difference between the sum and the difference: the exact operation of the compute, the
// floating-point reference of the check and the output key.
struct EntryOperation {
  std::string_view output;
  const EntryArithmetic& arithmetic;
  PyResult (*reference)(const Value&, const Value&);
  double (*reference_of_floats)(double, double);  // the reference on two Floats, as the runtime computes it
};

double float_sum(double a, double b) { return a + b; }
double float_difference(double a, double b) { return a - b; }

constexpr EntryOperation kSum{"sum", kEntrySum, la_entry_sum, float_sum};
constexpr EntryOperation kDifference{"difference", kEntryDifference, la_entry_difference, float_difference};

// Whether a matrix of rounded entries shows its exact answer: no entry beyond the largest float,
// and its largest entry a full-precision float (all entries below that may be an exact zero matrix,
// or a nonzero one that would show as zeros, which only the exact entries tell apart).
bool shows_exact_answer(const std::vector<Value>& rows) {
  double largest = 0.0;
  for (const Value& row : rows) {
    for (const Value& x : py::seq_record(row).items) {
      const double magnitude = std::fabs(x.float_value());
      if (std::isinf(magnitude)) return false;
      if (magnitude > largest) largest = magnitude;
    }
  }
  return largest >= float_range::kSmallestNormal;
}

// The exact matrix [[exact(x, y) for the pairs of a row] for the rows], x from `xs` and y from `ys`
// (a scalar k stands for every entry of `xs` when `scalar` is set), to be rounded with its refusal.
PyResult exact_entrywise(std::span<const std::span<const Value>> xs, std::span<const std::span<const Value>> ys,
                         const Value* scalar, PyResult (*exact)(const Value&, const Value&), const Value& entry_name) {
  std::vector<Value> rows;
  rows.reserve(ys.size());
  for (std::size_t i = 0; i < ys.size(); ++i) {
    std::vector<Value> row;
    row.reserve(ys[i].size());
    for (std::size_t j = 0; j < ys[i].size(); ++j) {
      QV_TRY(X, la_make_exact(scalar != nullptr ? *scalar : xs[i][j], entry_name));
      QV_TRY(Y, la_make_exact(ys[i][j], entry_name));
      QV_TRY(r, exact(X, Y));
      row.push_back(std::move(r));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(rows));
}

PyResult entrywise_compute(std::span<const Value> inputs, const EntryOperation& operation) {
  // The matrices are read in place: their entries are only read, never kept.
  const Value no_limit = Value::int64(0);
  QV_TRY(rows_a, matrix_rows(py::py_arg(inputs, 0), "A", false, no_limit));
  QV_TRY(rows_b, matrix_rows(py::py_arg(inputs, 1), "B", false, no_limit));
  // la_get_shape of a matrix read: (rows, entries of the first row), and every row is as long.
  if (rows_a.size() != rows_b.size() || rows_a.front().size() != rows_b.front().size()) return refuse(kShapesDiffer);

  const Value entry_name = py::make_str(kExactEntryName);
  std::vector<Value> result;
  result.reserve(rows_a.size());
  for (std::size_t i = 0; i < rows_a.size(); ++i) {
    const std::span<const Value> xs = rows_a[i];
    const std::span<const Value> ys = rows_b[i];
    std::vector<Value> row;
    row.reserve(xs.size());
    for (std::size_t j = 0; j < xs.size(); ++j) {
      // Rounding the exact result once gives +0.0 for a zero, where -0.0 + -0.0 in floats is -0.0.
      QV_TRY(rounded, la_exact_entry(xs[j], ys[j], operation.arithmetic, entry_name));
      row.push_back(std::move(rounded));
    }
    result.push_back(py::make_list(std::move(row)));
  }
  // A sum beyond the largest float is refused with its size, not answered as an infinity.
  if (!shows_exact_answer(result)) {
    QV_TRY(exact, exact_entrywise(rows_a, rows_b, nullptr, operation.arithmetic.exact, entry_name));
    QV_TRY(answer, la_float_answers(exact, operation.output));
    return with_output(operation.output, std::move(answer));
  }
  return with_output(operation.output, py::make_list(std::move(result)));
}

// Each entry against the operation on the input floats, scaled by |a| + |b| (for the difference
// too: cancellation in a - b is the rounding the comparison must tolerate), never by less than
// `floor`, the size of A and B below 1. Three Floats, the entries the engine sends and the compute
// answers, are measured in doubles with the same operations and steps; any other operand goes
// through the runtime's operators.
PyResult entry_deviation(const Value& a, const Value& b, const Value& s, const EntryOperation& operation,
                         double floor) {
  if (a.is(ValueKind::Float) && b.is(ValueKind::Float) && s.is(ValueKind::Float)) {
    if (!py::work_step_many(kEntrywiseDeviationSteps)) return std::unexpected(py::work_limit_error());
    const double x = a.float_value();
    const double y = b.float_value();
    const double t = operation.reference_of_floats(x, y);
    return Value::float64(scaled_deviation_of_floats(s.float_value() - t, std::fabs(x) + std::fabs(y), floor));
  }
  QV_TRY(t, operation.reference(a, b));
  QV_TRY(difference, py::py_sub(s, t));
  QV_TRY(abs_a, py::py_abs(a));
  QV_TRY(abs_b, py::py_abs(b));
  QV_TRY(scale, py::py_add(abs_a, abs_b));
  return scaled_deviation(difference, scale, floor);
}

PyResult entrywise_verification(const Value& inputs, const Value& outputs, const EntryOperation& operation) {
  auto A = lookup(inputs, "A");
  if (!A) return A;
  auto B = lookup(inputs, "B");
  if (!B) return B;
  auto S = lookup(outputs, operation.output);
  if (!S) return S;
  auto shape = dimensions(*A);
  if (!shape) return std::unexpected(shape.error());
  const auto [rows, columns] = *shape;
  if (!la_has_shape(*S, rows, columns)) return la_get_fail_residual();
  const double floor = la_answer_floor(py::make_list({*A, *B}));
  const auto a_rows = matrix_access::rows_in_place(*A, rows, columns);
  const auto b_rows = matrix_access::rows_in_place(*B, rows, columns);
  const auto s_rows = matrix_access::rows_in_place(*S, rows, columns);
  if (a_rows && b_rows && s_rows) {
    ResidualMaximum largest;
    for (std::size_t i = 0; i < a_rows->size(); ++i) {
      for (std::size_t j = 0; j < (*a_rows)[i].size(); ++j) {
        QV_TRY(e, entry_deviation((*a_rows)[i][j], (*b_rows)[i][j], (*s_rows)[i][j], operation, floor));
        QV_TRY_VOID(largest.add(std::move(e)));
      }
    }
    return largest.take();
  }
  std::vector<Value> deviations;
  deviations.reserve(static_cast<std::size_t>(rows * columns));
  for (std::int64_t i = 0; i < rows; ++i) {
    for (std::int64_t j = 0; j < columns; ++j) {
      QV_TRY(a, entry(*A, i, j));
      QV_TRY(b, entry(*B, i, j));
      QV_TRY(s, entry(*S, i, j));
      QV_TRY(e, entry_deviation(a, b, s, operation, floor));
      deviations.push_back(std::move(e));
    }
  }
  return la_max_residual(deviations);
}

}  // namespace

namespace matrix_access {

PyResult refuse(std::string_view text) { return std::unexpected(py::value_error(std::string(text))); }

PyResult lookup(const Value& dict, std::string_view key) { return py::py_getitem(dict, py::make_str(key)); }

PyResult with_output(std::string_view key, Value value) {
  return py::make_dict({{py::make_str(key), std::move(value)}});
}

PyResult read_matrix(const Value& value, std::string_view name, bool square, const Value& limit) {
  return la_read_matrix(value, py::make_str(name), Value::boolean(square), Value::none(), Value::none(), limit);
}

PyResultOf<std::vector<std::span<const Value>>> matrix_rows(const Value& value, std::string_view name, bool square,
                                                            const Value& limit) {
  return la_matrix_rows(value, py::make_str(name), Value::boolean(square), Value::none(), Value::none(), limit);
}

PyResultOf<std::pair<std::int64_t, std::int64_t>> dimensions(const Value& matrix) {
  auto rows = length(matrix);
  if (!rows) return std::unexpected(rows.error());
  auto first = item(matrix, 0);
  if (!first) return std::unexpected(first.error());
  auto columns = length(*first);
  if (!columns) return std::unexpected(columns.error());
  return std::pair{*rows, *columns};
}

std::optional<std::vector<std::span<const Value>>> rows_in_place(const Value& m, std::int64_t rows, std::int64_t columns) {
  auto elements = [](const Value& v) -> std::optional<std::span<const Value>> {
    if (v.is(ValueKind::List)) return std::span<const Value>(py::seq_record(v).items);
    if (v.is(ValueKind::Tuple)) return std::span<const Value>(py::tuple_items(v));
    return std::nullopt;
  };
  const std::optional<std::span<const Value>> outer = elements(m);
  if (!outer || static_cast<std::int64_t>(outer->size()) != rows) return std::nullopt;
  std::vector<std::span<const Value>> result;
  result.reserve(outer->size());
  for (const Value& row : *outer) {
    const std::optional<std::span<const Value>> inner = elements(row);
    if (!inner || static_cast<std::int64_t>(inner->size()) != columns) return std::nullopt;
    result.push_back(*inner);
  }
  return result;
}

double scaled_deviation_of_floats(double difference, double scale, double floor) {
  return std::fabs(difference) / (floor < scale ? scale : floor);
}

double product_floor(const Value& a, const Value& b) {
  return std::fmax(la_answer_floor(a) * la_answer_floor(b), float_range::kSmallestNormal);
}

PyResult scaled_deviation(const Value& difference, const Value& scale, double floor) {
  auto deviation = py::py_abs(difference);
  if (!deviation) return deviation;
  const Value candidates[] = {Value::float64(floor), scale};
  auto denominator = py::py_min_max(candidates, true);
  if (!denominator) return denominator;
  return py::py_truediv(*deviation, *denominator);
}

PyResult measure_against_recompute(const Value& outputs, const PyResult& recomputed,
                                   std::span<const std::string_view> keys) {
  if (!recomputed) return recomputed;
  std::vector<Value> residuals;
  for (const std::string_view key : keys) {
    auto claimed = lookup(outputs, key);
    if (!claimed) return claimed;
    auto expected = lookup(*recomputed, key);
    if (!expected) return expected;
    auto residual = la_measure_residual_against(*claimed, *expected);
    if (!residual) return residual;
    residuals.push_back(std::move(*residual));
  }
  return la_max_residual(residuals);
}

}  // namespace matrix_access

bool la_has_shape(const Value& matrix, std::int64_t rows, std::int64_t columns) {
  if (!is_sequence(matrix)) return false;
  auto row_values = py::py_iter_collect(matrix);
  if (!row_values || static_cast<std::int64_t>(row_values->size()) != rows) return false;
  for (const Value& row : *row_values) {
    if (!is_sequence(row)) return false;
    auto n = length(row);
    if (!n || *n != columns) return false;
  }
  return true;
}

// ---- matrix_multiplication ----------------------------------------------------------------------

PyResult la_matrix_multiplication_compute(std::span<const Value> inputs) {
  auto max_dim = la_get_max_dim();
  if (!max_dim) return max_dim;
  auto A = read_matrix(py::py_arg(inputs, 0), "A", false, *max_dim);
  if (!A) return A;
  auto B = read_matrix(py::py_arg(inputs, 1), "B", false, *max_dim);
  if (!B) return B;
  auto first_row = item(*A, 0);
  if (!first_row) return first_row;
  auto columns_of_a = py::py_len(*first_row);
  if (!columns_of_a) return columns_of_a;
  auto rows_of_b = py::py_len(*B);
  if (!rows_of_b) return rows_of_b;
  if (!py::py_eq(*columns_of_a, *rows_of_b)) return refuse(kColumnsMismatch);
  auto exact_a = la_make_exact_matrix(*A);
  if (!exact_a) return exact_a;
  auto exact_b = la_make_exact_matrix(*B);
  if (!exact_b) return exact_b;
  auto product = la_multiply_matrices(*exact_a, *exact_b);
  if (!product) return product;
  // An entry beyond the float range, or a product all of whose entries lie below it, is refused with
  // its size: an infinity would be withheld by the check without a reason, zeros would be wrong.
  QV_TRY(floats, la_float_answers(*product, "product"));
  return with_output("product", std::move(floats));
}

PyResult la_check_matrix_product(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(B, lookup(inputs, "B"));
  QV_TRY(C, lookup(outputs, "product"));
  QV_TRY(rows_a, length(A));
  QV_TRY(shape_b, dimensions(B));
  const std::int64_t m = shape_b.second;
  if (!la_has_shape(C, rows_a, m)) return la_get_fail_residual();
  // C x against A (B x) for each probe x, in exact arithmetic with A and B the exact values the
  // compute multiplied and C at its exact binary value: the only deviation left is C's rounding, at
  // every scale, where floats of the inputs differ from them below the normal range (a subnormal
  // 7.457e-320 by 3e-5 of itself) and B x may overflow where C x does not (0 times 1.7e308). Each
  // deviation is measured against |A|_F |B|_F |x|, squared so that the scale stays exact too.
  QV_TRY(exact_a, la_make_exact_matrix(A));
  QV_TRY(exact_b, la_make_exact_matrix(B));
  const auto a = la_exact_rows(exact_a);
  const auto b = a ? la_exact_rows(exact_b) : std::nullopt;
  const auto c = b ? la_exact_rows(C) : std::nullopt;
  if (!c) return la_get_fail_residual();
  const std::size_t inner = b->size();
  if (!py::work_step_many(3 * (a->size() + inner) * static_cast<std::size_t>(m) * 3))
    return std::unexpected(py::work_limit_error());
  const py::Rational size_ab = squared_norm(*a) * squared_norm(*b);
  // An entry of C below the normal floats is its exact value rounded to a multiple of 2^-1074, up
  // to 2^-1075 off whatever the size of A and B: that much per entry of C x is C's rounding.
  const py::Rational half_step = la_exact_power_of_two(-1075);
  double worst = 0.0;
  for (const auto& x : exact_probes(m)) {
    py::Rational size_x;
    py::Rational rounding;
    for (const py::Rational& e : x) {
      size_x = size_x + e * e;
      rounding = rounding + e.abs() * half_step;
    }
    const py::Rational size = size_ab * size_x;
    std::vector<py::Rational> bx(inner);
    for (std::size_t k = 0; k < inner; ++k)
      for (std::size_t j = 0; j < x.size(); ++j) bx[k] = bx[k] + (*b)[k][j] * x[j];
    for (std::size_t i = 0; i < a->size(); ++i) {
      py::Rational lhs, rhs;
      for (std::size_t j = 0; j < x.size(); ++j) lhs = lhs + (*c)[i][j] * x[j];
      for (std::size_t k = 0; k < inner; ++k) rhs = rhs + (*a)[i][k] * bx[k];
      const py::Rational d = (lhs - rhs).abs() - rounding;
      if (d.sign() <= 0) continue;
      if (size.is_zero()) return la_get_fail_residual();
      QV_TRY(root, pymath::pymath_call("sqrt", Value::float64((d * d / size).to_double())));
      if (!(root.float_value() <= worst)) worst = root.float_value();
    }
  }
  return Value::float64(worst);
}

pack::NativeResult la_matrix_multiplication_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_matrix_product);
}

// ---- matrix_power -------------------------------------------------------------------------------

PyResult la_matrix_power_compute(std::span<const Value> inputs) {
  auto A = read_matrix(py::py_arg(inputs, 0), "A", true, Value::int64(kSmallMatrixLimit));
  if (!A) return A;
  // k is compared unchanged, so 64.0 passes and 2.5 is refused; only the tests that pass reach int(k).
  const Value& k = py::py_arg(inputs, 1);
  const ValueKind kind = k.kind();
  if (kind != ValueKind::Int && kind != ValueKind::BigInt && kind != ValueKind::Float) return refuse(kBadExponent);
  auto whole = py::py_int(k);
  if (!whole) return whole;
  if (!py::py_eq(k, *whole)) return refuse(kBadExponent);
  auto negative = py::py_lt(k, Value::int64(0));
  if (!negative) return std::unexpected(negative.error());
  if (*negative) return refuse(kBadExponent);
  auto above = py::py_lt(Value::int64(kLargestExponent), k);
  if (!above) return std::unexpected(above.error());
  if (*above) return refuse(kBadExponent);
  auto exponent = py::py_as_i64(*whole);
  if (!exponent) return std::unexpected(exponent.error());

  auto base = la_make_exact_matrix(*A);
  if (!base) return base;
  auto power = la_power_matrix(*base, *exponent);
  if (!power) return power;
  auto floats = la_convert_to_float(*power);
  if (!floats) return floats;
  auto finite = all_finite(*floats);
  if (!finite) return std::unexpected(finite.error());
  if (!*finite) return refuse(kPowerTooLarge);
  // A power all of whose entries lie below the float range is refused with its size, not shown as
  // zeros.
  QV_TRY(answer, la_float_answers(*power, "power"));
  return with_output("power", std::move(answer));
}

pack::NativeResult la_matrix_power_check(PyResult computed, const pack::InputMap& inputs) {
  // k successive products from the identity: no squaring, so it shares no product with the compute.
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& outputs) -> PyResult {
    auto A = lookup(in, "A");
    if (!A) return A;
    auto exact = la_make_exact_matrix(*A);
    if (!exact) return exact;
    auto k_input = lookup(in, "k");
    if (!k_input) return k_input;
    auto k = py::py_int(*k_input);
    if (!k) return k;
    auto count = py::py_as_i64(*k);
    if (!count) return std::unexpected(count.error());
    auto power = la_power_matrix_successive(*exact, *count);
    if (!power) return power;
    auto expected = la_convert_to_float(*power);
    if (!expected) return expected;
    auto claimed = lookup(outputs, "power");
    if (!claimed) return claimed;
    return la_measure_residual_against(*claimed, *expected);
  });
}

// ---- kronecker_product --------------------------------------------------------------------------

PyResult la_kronecker_product_compute(std::span<const Value> inputs) {
  const Value limit = Value::int64(kSmallMatrixLimit);
  auto A = read_matrix(py::py_arg(inputs, 0), "A", false, limit);
  if (!A) return A;
  auto B = read_matrix(py::py_arg(inputs, 1), "B", false, limit);
  if (!B) return B;
  auto exact_a = la_make_exact_matrix(*A);
  if (!exact_a) return exact_a;
  auto exact_b = la_make_exact_matrix(*B);
  if (!exact_b) return exact_b;
  auto shape_a = dimensions(*exact_a);
  if (!shape_a) return std::unexpected(shape_a.error());
  auto shape_b = dimensions(*exact_b);
  if (!shape_b) return std::unexpected(shape_b.error());
  const auto [m, n] = *shape_a;
  const auto [p, q] = *shape_b;
  // Block (r, c) is a_rc B: row i lies in block row i / p at row i % p of B, and likewise columns.
  std::vector<Value> rows;
  for (std::int64_t i = 0; i < m * p; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < n * q; ++j) {
      auto a = entry(*exact_a, i / p, j / q);
      if (!a) return a;
      auto b = entry(*exact_b, i % p, j % q);
      if (!b) return b;
      auto product = py::py_mul(*a, *b);
      if (!product) return product;
      row.push_back(std::move(*product));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  // Each exact product rounded once; one beyond the float range, or all below it, refused with its
  // size.
  QV_TRY(kron, la_float_answers(py::make_list(std::move(rows)), "kron"));
  return with_output("kron", std::move(kron));
}

pack::NativeResult la_kronecker_product_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& outputs) -> PyResult {
    auto A = lookup(in, "A");
    if (!A) return A;
    auto B = lookup(in, "B");
    if (!B) return B;
    const Value arguments[] = {*A, *B};
    static constexpr std::string_view kKeys[] = {"kron"};
    return measure_against_recompute(outputs, la_kronecker_product_compute(arguments), kKeys);
  });
}

// ---- matrix_addition, matrix_subtraction --------------------------------------------------------

PyResult la_entry_sum(const Value& a, const Value& b) { return py::py_add(a, b); }
PyResult la_entry_difference(const Value& a, const Value& b) { return py::py_sub(a, b); }

PyResult la_matrix_addition_compute(std::span<const Value> inputs) { return entrywise_compute(inputs, kSum); }

pack::NativeResult la_matrix_addition_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& outputs) {
    return entrywise_verification(in, outputs, kSum);
  });
}

PyResult la_matrix_subtraction_compute(std::span<const Value> inputs) {
  return entrywise_compute(inputs, kDifference);
}

pack::NativeResult la_matrix_subtraction_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& outputs) {
    return entrywise_verification(in, outputs, kDifference);
  });
}

// ---- scalar_matrix_multiplication ---------------------------------------------------------------

PyResult la_scalar_matrix_multiplication_compute(std::span<const Value> inputs) {
  // A is read before k although k comes first in the pack: when both are bad, A's message wins. It
  // is read in place: its entries are only read, never kept.
  QV_TRY(rows, matrix_rows(py::py_arg(inputs, 1), "A", false, Value::int64(0)));
  const Value& k = py::py_arg(inputs, 0);
  QV_TRY_VOID(la_make_exact(k, py::make_str("k")));
  const Value entry_name = py::make_str(kExactEntryName);
  std::vector<Value> result;
  result.reserve(rows.size());
  for (const std::span<const Value> xs : rows) {
    std::vector<Value> new_row;
    new_row.reserve(xs.size());
    for (const Value& x : xs) {
      // An exact zero rounds to +0.0, where -2.0 * 0.0 in floats is -0.0.
      QV_TRY(rounded, la_exact_entry(k, x, kEntryProduct, entry_name));
      new_row.push_back(std::move(rounded));
    }
    result.push_back(py::make_list(std::move(new_row)));
  }
  // A multiple beyond the float range, or one all of whose entries lie below it, is refused with its
  // size rather than shown as infinities or zeros.
  if (!shows_exact_answer(result)) {
    QV_TRY(exact, exact_entrywise({}, rows, &k, py::py_mul, entry_name));
    QV_TRY(answer, la_float_answers(exact, "product"));
    return with_output("product", std::move(answer));
  }
  return with_output("product", py::make_list(std::move(result)));
}

pack::NativeResult la_scalar_matrix_multiplication_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& outputs) -> PyResult {
    auto P = lookup(outputs, "product");
    if (!P) return P;
    auto A = lookup(in, "A");
    if (!A) return A;
    auto k = lookup(in, "k");
    if (!k) return k;
    auto shape = dimensions(*A);
    if (!shape) return std::unexpected(shape.error());
    const auto [rows, columns] = *shape;
    if (!la_has_shape(*P, rows, columns)) return la_get_fail_residual();
    const double floor = matrix_access::product_floor(*k, *A);
    // One step fewer than the sum's: the scale is |t| itself. Floats throughout are measured in
    // doubles with the same operations and steps.
    constexpr std::uint64_t kSteps = kEntrywiseDeviationSteps - 1;
    auto deviation = [&](const Value& a, const Value& p) -> PyResult {
      if (k->is(ValueKind::Float) && a.is(ValueKind::Float) && p.is(ValueKind::Float)) {
        if (!py::work_step_many(kSteps)) return std::unexpected(py::work_limit_error());
        const double t = k->float_value() * a.float_value();
        return Value::float64(scaled_deviation_of_floats(p.float_value() - t, std::fabs(t), floor));
      }
      QV_TRY(t, py::py_mul(*k, a));
      QV_TRY(difference, py::py_sub(p, t));
      QV_TRY(magnitude, py::py_abs(t));
      return scaled_deviation(difference, magnitude, floor);
    };
    const auto a_rows = matrix_access::rows_in_place(*A, rows, columns);
    const auto p_rows = matrix_access::rows_in_place(*P, rows, columns);
    if (a_rows && p_rows) {
      ResidualMaximum largest;
      for (std::size_t i = 0; i < a_rows->size(); ++i) {
        for (std::size_t j = 0; j < (*a_rows)[i].size(); ++j) {
          QV_TRY(e, deviation((*a_rows)[i][j], (*p_rows)[i][j]));
          QV_TRY_VOID(largest.add(std::move(e)));
        }
      }
      return largest.take();
    }
    std::vector<Value> deviations;
    deviations.reserve(static_cast<std::size_t>(rows * columns));
    for (std::int64_t i = 0; i < rows; ++i) {
      for (std::int64_t j = 0; j < columns; ++j) {
        QV_TRY(a, entry(*A, i, j));
        QV_TRY(p, entry(*P, i, j));
        QV_TRY(e, deviation(a, p));
        deviations.push_back(std::move(e));
      }
    }
    return la_max_residual(deviations);
  });
}

}  // namespace qv::la
