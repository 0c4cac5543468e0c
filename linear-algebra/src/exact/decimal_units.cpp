// Matrices far from 1 in size in decimal units (decimal_units.hpp).
#include "exact/decimal_units.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "exact/exact_matrix.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "num/decimal.hpp"
#include "py/exact.hpp"
#include "py/records.hpp"
#include "reading/readers.hpp"

namespace qv::la {

using py::PyResultOf;
using py::Value;

namespace {

using float_range::kFarAbove;
using float_range::kFarBelow;
using float_range::kFarDecimalOrder;

// The rows of a List of row Lists of Fractions and Ints, exactly; nothing for anything else, which
// keeps its own road.
std::optional<ExactMatrix> fraction_rows(const Value& A) {
  if (!A.is(py::ValueKind::List)) return std::nullopt;
  for (const Value& row : py::seq_record(A).items) {
    if (!row.is(py::ValueKind::List)) return std::nullopt;
    for (const Value& x : py::seq_record(row).items)
      if (!x.is(py::ValueKind::Fraction) && !x.is(py::ValueKind::Int)) return std::nullopt;
  }
  std::optional<RationalMatrix> rows = la_exact_rows(A);
  if (!rows) return std::nullopt;
  return ExactMatrix(std::move(*rows));
}

// Whether some entry of a List of row Lists of Fractions lies beyond 10^kFarDecimalOrder or below
// its inverse in size, the test that keeps every matrix near 1 off the scaled road at no cost.
bool has_entry_far_from_one(const Value& A) {
  if (!A.is(py::ValueKind::List)) return false;
  for (const Value& row : py::seq_record(A).items) {
    if (!row.is(py::ValueKind::List)) return false;
    for (const Value& x : py::seq_record(row).items) {
      if (!x.is(py::ValueKind::Fraction)) continue;
      const double f = std::fabs(py::fraction_value(x).to_double());
      if (f > kFarAbove || (f != 0.0 && f < kFarBelow)) return true;
    }
  }
  return false;
}

// Whether a decimal order q lies beyond kFarDecimalOrder either way (a matrix typed at 1e300, or
// its Gram matrix at 1e600): only there is a matrix divided by its 10^q.
bool far_from_one(DecimalExponent q) { return q < -kFarDecimalOrder || q > kFarDecimalOrder; }

}  // namespace

PyResultOf<ScaledExactMatrix> la_make_exact_matrix_in_decimal_units(const Value& matrix) {
  const auto as_typed = [&]() -> PyResultOf<ScaledExactMatrix> {
    QV_TRY(exact, la_make_exact_matrix(matrix));
    return ScaledExactMatrix::of_divided(std::move(exact), 0);
  };
  if (!matrix.is(py::ValueKind::List)) return as_typed();
  double largest = 0.0;
  for (const Value& row : py::seq_record(matrix).items) {
    if (!row.is(py::ValueKind::List)) return as_typed();
    for (const Value& x : py::seq_record(row).items) {
      if (x.is(py::ValueKind::Int)) {
        largest = std::fmax(largest, std::fabs(static_cast<double>(x.int_value())));
      } else if (x.is(py::ValueKind::Float) && std::isfinite(x.float_value())) {
        largest = std::fmax(largest, std::fabs(x.float_value()));
      } else {
        return as_typed();
      }
    }
  }
  if (largest == 0.0 || (largest <= kFarAbove && largest >= kFarBelow)) return as_typed();
  // Any q near the order will do: every entry of D is exact whatever q is.
  const DecimalExponent order = la_rough_decimal_exponent(la_binary_exponent(largest));
  PowersOfTen power;
  std::vector<Value> rows;
  for (const Value& row : py::seq_record(matrix).items) {
    std::vector<Value> entries;
    for (const Value& x : py::seq_record(row).items) {
      if (x.is(py::ValueKind::Int)) {
        entries.push_back(py::make_fraction(py::Rational(x.int_value()) * power(-order)));
        continue;
      }
      const double f = x.float_value();
      if (f == 0.0) {
        entries.push_back(py::make_fraction(py::Rational(0)));
        continue;
      }
      // The value of the shortest repr text, digits 10^scale, as la_make_exact reads it, over 10^q.
      // At most 17 digits: a machine word.
      const auto [digits, scale] = num::num_decimal_parts(std::fabs(f));
      const auto signed_digits = static_cast<std::int64_t>(digits) * (f < 0 ? -1 : 1);
      entries.push_back(py::make_fraction(py::Rational(signed_digits) * power(scale - order)));
    }
    rows.push_back(py::make_list(std::move(entries)));
  }
  return ScaledExactMatrix::of_divided(py::make_list(std::move(rows)), order);
}

std::optional<ScaledExactMatrix> la_divided_far_from_one(const Value& A) {
  if (!has_entry_far_from_one(A)) return std::nullopt;
  std::optional<ExactMatrix> rows = fraction_rows(A);
  if (!rows) return std::nullopt;
  const DecimalExponent q = rows->decimal_order();
  if (!far_from_one(q)) return std::nullopt;
  return ScaledExactMatrix(std::move(*rows), q);
}

std::optional<Value> la_columns_divided_far_from_one(const Value& A) {
  if (!has_entry_far_from_one(A)) return std::nullopt;
  const std::optional<ExactMatrix> rows = fraction_rows(A);
  if (!rows || rows->rows() == 0) return std::nullopt;
  const std::size_t n = rows->cols();
  for (const auto& row : rows->entries())
    if (row.size() != n) return std::nullopt;
  // The decimal order of each column's largest entry, near enough.
  std::vector<DecimalExponent> orders(n, 0);
  for (std::size_t j = 0; j < n; ++j) orders[j] = rows->column_decimal_order(j);
  if (std::ranges::none_of(orders, far_from_one)) return std::nullopt;
  return rows->columns_divided_by_powers_of_ten(orders).to_fractions();
}

Value la_exact_times_power_of_ten(const Value& values, DecimalExponent q) {
  if (q == 0) return values;
  const std::optional<ExactMatrix> row = fraction_rows(py::make_list({values}));
  if (!row) return values;
  return py::seq_record(row->divided_by_power_of_ten(-q).to_fractions()).items.front();
}

}  // namespace qv::la
