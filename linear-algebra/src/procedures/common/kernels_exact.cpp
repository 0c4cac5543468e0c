// The shared exact kernels. Where every entry is a Fraction (as every caller hands them over) the
// arithmetic is fraction-free: the matrix becomes one integer matrix over a common denominator,
// eliminated Bareiss-style (Gauss-Jordan for the reduced form), and only the results are reduced to
// lowest terms (kernels_fraction_free.cpp says why every observable is unchanged). Any other input
// takes the value-level algorithm of kernels_exact_classical.cpp, which is also the tests' reference.
#include "procedures/common/kernels_exact.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "procedures/common/kernels_exact_classical.hpp"
#include "procedures/common/kernels_fraction_free.hpp"
#include "reading/readers.hpp"
#include "py/error.hpp"
#include "py/records.hpp"

namespace qv::la {

using py::PyResult;
using py::Value;

namespace {

// A decimal order beyond this sets a matrix apart from one near 1: its integers over one common
// denominator carry a factor of about 10^q in every entry, which the elimination multiplies through.
constexpr int kFarOrder = 30;

// The rows of a List of row Lists of Fractions and Ints, exactly; nothing for anything else, which
// keeps its own road.
std::optional<RationalMatrix> fraction_rows(const Value& A) {
  if (!A.is(py::ValueKind::List)) return std::nullopt;
  for (const Value& row : py::seq_record(A).items) {
    if (!row.is(py::ValueKind::List)) return std::nullopt;
    for (const Value& x : py::seq_record(row).items)
      if (!x.is(py::ValueKind::Fraction) && !x.is(py::ValueKind::Int)) return std::nullopt;
  }
  return la_exact_rows(A);
}

// Whether some entry of a List of row Lists of Fractions lies beyond 10^kFarOrder or below
// 10^-kFarOrder in size, the test that keeps every matrix near 1 off the scaled road at no cost.
bool has_entry_far_from_one(const Value& A) {
  constexpr double kLarge = 1e30, kSmall = 1e-30;
  static_assert(kFarOrder == 30);
  if (!A.is(py::ValueKind::List)) return false;
  for (const Value& row : py::seq_record(A).items) {
    if (!row.is(py::ValueKind::List)) return false;
    for (const Value& x : py::seq_record(row).items) {
      if (!x.is(py::ValueKind::Fraction)) continue;
      const double f = std::fabs(py::fraction_value(x).to_double());
      if (f > kLarge || (f != 0.0 && f < kSmall)) return true;
    }
  }
  return false;
}

Value fraction_matrix(const RationalMatrix& rows) {
  std::vector<Value> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    std::vector<Value> entries;
    entries.reserve(row.size());
    for (const py::Rational& x : row) entries.push_back(py::make_fraction(x));
    out.push_back(py::make_list(std::move(entries)));
  }
  return py::make_list(std::move(out));
}

// A divided by 10^q, q its decimal order, where that order is far from 0 (a matrix typed at 1e300,
// or its Gram matrix at 1e600); nothing otherwise.
bool far_from_one(int q) { return q < -kFarOrder || q > kFarOrder; }

// The largest rough decimal order among the entries, of column `column` only when it is given.
int largest_order(const RationalMatrix& rows, std::optional<std::size_t> column = std::nullopt) {
  double largest = 0.0;
  for (const auto& row : rows)
    for (std::size_t j = 0; j < row.size(); ++j)
      if (!column || j == *column) largest = std::fmax(largest, std::fabs(row[j].to_double()));
  return largest > 0.0 && std::isfinite(largest) ? static_cast<int>(la_rough_decimal_exponent(la_binary_exponent(largest)))
                                                 : 0;
}

}  // namespace

std::optional<std::pair<Value, int>> la_divided_far_from_one(const Value& A) {
  if (!has_entry_far_from_one(A)) return std::nullopt;
  std::optional<RationalMatrix> rows = fraction_rows(A);
  if (!rows) return std::nullopt;
  const int q = largest_order(*rows);
  if (!far_from_one(q)) return std::nullopt;
  PowersOfTen power;
  for (auto& row : *rows)
    for (py::Rational& x : row) x = x * power(-q);
  return std::pair{fraction_matrix(*rows), q};
}

std::optional<Value> la_columns_divided_far_from_one(const Value& A) {
  if (!has_entry_far_from_one(A)) return std::nullopt;
  std::optional<RationalMatrix> rows = fraction_rows(A);
  if (!rows || rows->empty()) return std::nullopt;
  const std::size_t n = rows->front().size();
  for (const auto& row : *rows)
    if (row.size() != n) return std::nullopt;
  // The decimal order of each column's largest entry, near enough.
  std::vector<int> orders(n, 0);
  for (std::size_t j = 0; j < n; ++j) orders[j] = largest_order(*rows, j);
  if (std::ranges::none_of(orders, far_from_one)) return std::nullopt;
  PowersOfTen power;
  for (auto& row : *rows)
    for (std::size_t j = 0; j < n; ++j)
      if (orders[j] != 0) row[j] = row[j] * power(-orders[j]);
  return fraction_matrix(*rows);
}

Value la_exact_times_power_of_ten(const Value& values, int q) {
  if (q == 0) return values;
  std::optional<RationalMatrix> row = fraction_rows(py::make_list({values}));
  if (!row) return values;
  const py::Rational factor = la_exact_power_of_ten(q);
  for (py::Rational& x : row->front()) x = x * factor;
  return py::seq_record(fraction_matrix(*row)).items.front();
}

PyResult la_compute_determinant(const Value& A) {
  if (auto fast = la_compute_determinant_fraction_free(A)) return std::move(*fast);
  return la_compute_determinant_classical(A);
}

PyResult la_compute_rref(const Value& A) {
  if (auto fast = la_compute_rref_fraction_free(A)) return std::move(*fast);
  return la_compute_rref_classical(A);
}

PyResult la_compute_rank(const Value& A) {
  // The rank is that of A with each column divided by a power of ten: a column typed at 1e300
  // beside one near 1 ([A | b] of a system scaled as a whole) costs what the unscaled one costs.
  if (const std::optional<Value> columns = la_columns_divided_far_from_one(A)) {
    if (auto fast = la_compute_rank_fraction_free(*columns)) return std::move(*fast);
  }
  if (auto fast = la_compute_rank_fraction_free(A)) return std::move(*fast);
  return la_compute_rank_classical(A);
}

PyResult la_solve_square_system(const Value& A, const Value& b) {
  // A = 10^q D: D y = b is solved, x = 10^-q y, the same exact x at the cost of a matrix near 1.
  if (auto divided = la_divided_far_from_one(A)) {
    if (auto fast = la_solve_square_system_fraction_free(divided->first, b)) {
      if (!*fast) return std::move(*fast);
      return la_exact_times_power_of_ten(**fast, -divided->second);
    }
  }
  if (auto fast = la_solve_square_system_fraction_free(A, b)) return std::move(*fast);
  return la_solve_square_system_classical(A, b);
}

PyResult la_invert_matrix(const Value& A) {
  if (auto fast = la_invert_matrix_fraction_free(A)) return std::move(*fast);
  return la_invert_matrix_classical(A);
}

PyResult la_invert_matrix_to_floats(const Value& A) {
  if (auto fast = la_invert_matrix_to_floats_fraction_free(A)) return std::move(*fast);
  QV_TRY(inverse, la_invert_matrix_classical(A));
  return la_convert_to_float(inverse);
}

PyResult la_multiply_matrices(const Value& A, const Value& B) {
  if (auto fast = la_multiply_matrices_fraction_free(A, B)) return std::move(*fast);
  return la_multiply_matrices_classical(A, B);
}

PyResult la_power_matrix(const Value& A, std::int64_t k) {
  if (auto fast = la_power_matrix_fraction_free(A, k, PowerOrder::Squaring)) return std::move(*fast);
  return la_power_matrix_classical(A, k);
}

PyResult la_power_matrix_successive(const Value& A, std::int64_t k) {
  if (auto fast = la_power_matrix_fraction_free(A, k, PowerOrder::Successive)) return std::move(*fast);
  return la_power_matrix_successive_classical(A, k);
}

}  // namespace qv::la
