// The exact matrix of the exact routes: rational rows with the operations those routes form exactly
// (transpose, product, Gram, symmetric part, division by a power of ten, the decimal order, integer
// rows over one denominator, rounding to floats), and a matrix beside its power of ten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "exact/exact_polynomial_types.hpp"
#include "exact/exact_reading.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

// The least and the largest rough binary exponent (la_rough_binary_exponent) of the nonzero entries;
// nothing where every entry is 0.
struct BinaryExponentRange {
  std::int64_t low = 0;
  std::int64_t high = 0;
};
std::optional<BinaryExponentRange> la_binary_exponent_range(const RationalMatrix& rows);


// Rows of exact rationals, all of one length (a matrix with no rows has no columns). Every
// operation returns a new matrix; sums are exact, so their order does not matter.
class ExactMatrix {
 public:
  ExactMatrix() = default;
  explicit ExactMatrix(RationalMatrix rows) : rows_(std::move(rows)) {}
  // The exact binary values of rows of doubles; float_as_ratio's error where one is not finite.
  static py::PyResultOf<ExactMatrix> of_floats(const std::vector<std::vector<double>>& rows);

  std::size_t rows() const { return rows_.size(); }
  std::size_t cols() const { return rows_.empty() ? 0 : rows_[0].size(); }
  const RationalMatrix& entries() const { return rows_; }
  const std::vector<py::Rational>& operator[](std::size_t i) const { return rows_[i]; }
  friend bool operator==(const ExactMatrix&, const ExactMatrix&) = default;

  ExactMatrix transposed() const;
  // This times B (cols() == B.rows()).
  ExactMatrix times(const ExactMatrix& B) const;
  // The Gram matrix of the columns, M^T M, or of the rows, M M^T.
  ExactMatrix gram(bool of_columns) const;
  // (M + M^T) / 2 of a square M.
  ExactMatrix symmetric_part() const;
  // M times 10^-q.
  ExactMatrix divided_by_power_of_ten(std::int64_t q) const;
  // The binary orders between the largest and the smallest nonzero entry, by la_rough_binary_exponent
  // (0 where every entry is 0).
  std::int64_t binary_span() const;
  // Column j divided by 10^orders[j], for each j (orders has cols() entries).
  ExactMatrix columns_divided_by_powers_of_ten(const std::vector<std::int64_t>& orders) const;
  // About the decimal order of the largest entry, from its float's binary exponent (la_rough_decimal_exponent):
  // near enough to divide by; 0 for a zero matrix.
  std::int64_t decimal_order() const;
  // The same of column j's largest entry.
  std::int64_t column_decimal_order(std::size_t j) const;
  // The same entries as integers over their least common denominator.
  IntegerRows on_common_denominator() const;
  // The Floats, a List of row Lists: refused as `symbol` as la_float_answer refuses the largest
  // entry (beyond the floats, or nonzero and below the normal range); the others round as they must.
  py::PyResult to_floats(std::string_view symbol) const;
  // The Fractions, a List of row Lists, for the kernels that work on Values.
  py::Value to_fractions() const;

 private:
  RationalMatrix rows_;
};

// The Gram matrix of E's columns, E^T E, or of its rows, E E^T, each entry summed exactly: for the
// kernels that work on the rows themselves.
RationalMatrix la_exact_gram(const RationalMatrix& E, bool of_columns);

// A matrix times a power of ten, exactly: E = D 10^q, with q about the decimal order of E's largest
// entry (ExactMatrix::decimal_order) or, for the exact solvers, 0 where E lies near 1 in size. A
// matrix scaled as a whole by a power of ten has the same D, so whatever is computed on it costs
// what it costs unscaled; the exact polynomials, the routes, the solvers and the memo keys are all
// formed from this one reading. It is made from E or from D (formed straight from the typed digits,
// with no number of 10^300 on the way), and the other, as either rows or the Values the exact
// kernels read, is made the first time it is asked for: a Gram polynomial served by the memo needs
// only the key.
// q is fixed with the matrix: every form made later is made from the one reading.
class ScaledExactMatrix {
 public:
  ScaledExactMatrix(ExactMatrix entries, DecimalExponent q) : q_(q), entries_(std::move(entries)) {}
  // D as a List of row Lists of Fractions and Ints, and q.
  static ScaledExactMatrix of_divided(py::Value divided, DecimalExponent q);

  DecimalExponent q() const { return q_; }
  const ExactMatrix& entries() const;
  const ExactMatrix& divided() const;
  // D as a List of row Lists of Fractions and Ints.
  const py::Value& matrix() const;

 private:
  ScaledExactMatrix() = default;
  DecimalExponent q_ = 0;
  mutable std::optional<ExactMatrix> entries_;
  mutable std::optional<ExactMatrix> divided_;
  mutable std::optional<py::Value> matrix_;
};
ScaledExactMatrix la_scaled_exact_matrix(ExactMatrix entries);
// The entries of A made exact as la_make_exact_matrix makes them (a typed 0.1 is 1/10).
py::PyResultOf<ScaledExactMatrix> la_scaled_exact_matrix(const py::Value& A);

}  // namespace qv::la
