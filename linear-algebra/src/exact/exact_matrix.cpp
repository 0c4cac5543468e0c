// The exact matrix's operations (exact_matrix.hpp).
#include "exact/exact_matrix.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "exact/answer_range.hpp"
#include "exact/float_range.hpp"
#include "py/records.hpp"

namespace qv::la {

using py::Rational;
using py::Value;

// Each double becomes the ratio it holds in binary, so 0.5 gives 1/2 but 0.1 gives
// 3602879701896397/36028797018963968, not 1/10. The first entry that cannot be read ends the whole
// conversion with its error, so no partial matrix is returned.
py::PyResultOf<ExactMatrix> ExactMatrix::of_floats(const std::vector<std::vector<double>>& rows) {
  RationalMatrix out;
  for (const auto& row : rows) {
    std::vector<Rational> entries;
    for (double x : row) {
      QV_TRY(exact, py::float_as_ratio(x));
      entries.push_back(std::move(exact));
    }
    out.push_back(std::move(entries));
  }
  return ExactMatrix(std::move(out));
}

// T takes its shape from the first row's length while the copy runs over each row's own, so the
// rows must be equally long. A matrix of m empty rows transposes to one with no rows, and m is
// lost.
ExactMatrix ExactMatrix::transposed() const {
  RationalMatrix T(cols(), std::vector<Rational>(rows()));
  for (std::size_t i = 0; i < rows(); ++i)
    for (std::size_t j = 0; j < rows_[i].size(); ++j) T[j][i] = rows_[i][j];
  return ExactMatrix(std::move(T));
}

// The inner loop runs over cols() and indexes B's rows without a check, so the shapes must agree
// before the call.
ExactMatrix ExactMatrix::times(const ExactMatrix& B) const {
  RationalMatrix C(rows(), std::vector<Rational>(B.cols()));
  for (std::size_t i = 0; i < rows(); ++i)
    for (std::size_t j = 0; j < B.cols(); ++j) {
      Rational sum(0);
      for (std::size_t l = 0; l < cols(); ++l) sum = sum + rows_[i][l] * B.rows_[l][j];
      C[i][j] = std::move(sum);
    }
  return ExactMatrix(std::move(C));
}

ExactMatrix ExactMatrix::gram(bool of_columns) const { return ExactMatrix(la_exact_gram(rows_, of_columns)); }

// Both indices run to the row count, hence the need for a square matrix. Only pairs above the
// diagonal are visited, since a diagonal entry is its own mean; 1 and 4 facing each other both
// become 5/2.
ExactMatrix ExactMatrix::symmetric_part() const {
  RationalMatrix S = rows_;
  const Rational half = Rational::from_small_canonical(1, 2);
  for (std::size_t i = 0; i < S.size(); ++i)
    for (std::size_t j = i + 1; j < S.size(); ++j) {
      Rational mean = (S[i][j] + S[j][i]) * half;
      S[i][j] = mean;
      S[j][i] = std::move(mean);
    }
  return ExactMatrix(std::move(S));
}

// The division is a product with 10^-q: for q = 3, 2500 becomes 5/2. A negative q scales up, which
// is how ScaledExactMatrix::entries undoes an earlier division.
ExactMatrix ExactMatrix::divided_by_power_of_ten(std::int64_t q) const {
  if (q == 0) return *this;
  RationalMatrix D = rows_;
  const Rational divisor = la_exact_power_of_ten(-q);
  for (auto& row : D)
    for (Rational& x : row) x = x * divisor;
  return ExactMatrix(std::move(D));
}

std::optional<BinaryExponentRange> la_binary_exponent_range(const RationalMatrix& rows) {
  std::optional<BinaryExponentRange> range;
  for (const auto& row : rows)
    for (const auto& x : row) {
      if (x.is_zero()) continue;
      const std::int64_t e = la_rough_binary_exponent(x);
      // The first nonzero entry seeds both ends, so the struct's default zeros never enter the
      // range: exponents 5 and 9 give 5 to 9, not 0 to 9.
      if (!range) range = BinaryExponentRange{e, e};
      range->low = std::min(range->low, e);
      range->high = std::max(range->high, e);
    }
  return range;
}

std::int64_t ExactMatrix::binary_span() const {
  const auto range = la_binary_exponent_range(rows_);
  return range ? range->high - range->low : 0;
}

namespace {

// la_rough_decimal_exponent of the largest of the entries' floats, or 0 where they are all 0 (or
// one is beyond the floats); any q near the order will do.
std::int64_t decimal_order_of(double largest) {
  return largest > 0.0 && std::isfinite(largest) ? la_rough_decimal_exponent(la_binary_exponent(largest)) : 0;
}

}  // namespace

// The order is 0, meaning no scaling, also where nonzero entries all round to 0 as floats.
std::int64_t ExactMatrix::decimal_order() const {
  double largest = 0.0;
  for (const auto& row : rows_)
    for (const Rational& x : row) largest = std::fmax(largest, std::fabs(x.to_double()));
  return decimal_order_of(largest);
}

std::int64_t ExactMatrix::column_decimal_order(std::size_t j) const {
  double largest = 0.0;
  for (const auto& row : rows_) largest = std::fmax(largest, std::fabs(row[j].to_double()));
  return decimal_order_of(largest);
}

ExactMatrix ExactMatrix::columns_divided_by_powers_of_ten(const std::vector<std::int64_t>& orders) const {
  RationalMatrix D = rows_;
  std::vector<Rational> divisors;
  // One power per column, formed once for all rows. A column of order 0 still gets its place here,
  // so that divisors[j] stays in step with column j.
  for (std::int64_t q : orders) divisors.push_back(la_exact_power_of_ten(-q));
  for (auto& row : D)
    for (std::size_t j = 0; j < row.size(); ++j)
      if (orders[j] != 0) row[j] = row[j] * divisors[j];
  return ExactMatrix(std::move(D));
}

IntegerRows ExactMatrix::on_common_denominator() const { return la_on_common_denominator(rows_); }

py::PyResult ExactMatrix::to_floats(std::string_view symbol) const {
  // The largest entry is found by exact comparison, not on the floats, so entries too big for a
  // double are still ranked properly.
  const Rational* largest = nullptr;
  for (const auto& row : rows_)
    for (const auto& x : row)
      if (largest == nullptr || compare(x.abs(), largest->abs()) > 0) largest = &x;
  // This check comes before any list is built, and a matrix without entries skips it. Only the
  // largest entry can cause a refusal: 1 beside 10^-400 passes and gives 1.0 and 0.0.
  if (largest != nullptr) QV_TRY_VOID(la_float_answer(py::make_fraction(*largest), symbol));
  std::vector<Value> rows;
  for (const auto& row : rows_) {
    std::vector<Value> entries;
    for (const auto& x : row) entries.push_back(Value::float64(x.to_double()));
    rows.push_back(py::make_list(std::move(entries)));
  }
  return py::make_list(std::move(rows));
}

// For a 3 x 2 matrix, of_columns gives k = 2 sums of inner = 3 products, and the rows give k = 3
// with inner = 2. The result is symmetric, so each sum is formed once for j >= i and stored on
// both sides.
RationalMatrix la_exact_gram(const RationalMatrix& E, bool of_columns) {
  const std::size_t m = E.size(), n = E.empty() ? 0 : E[0].size();
  const std::size_t k = of_columns ? n : m, inner = of_columns ? m : n;
  RationalMatrix G(k, std::vector<Rational>(k));
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = i; j < k; ++j) {
      Rational sum(0);
      for (std::size_t t = 0; t < inner; ++t) sum = sum + (of_columns ? E[t][i] * E[t][j] : E[i][t] * E[j][t]);
      G[i][j] = sum;
      G[j][i] = std::move(sum);
    }
  return G;
}

Value ExactMatrix::to_fractions() const {
  std::vector<Value> out;
  out.reserve(rows_.size());
  for (const auto& row : rows_) {
    std::vector<Value> entries;
    entries.reserve(row.size());
    for (const Rational& x : row) entries.push_back(py::make_fraction(x));
    out.push_back(py::make_list(std::move(entries)));
  }
  return py::make_list(std::move(out));
}

// Only q and the Values are stored; they are turned into rational rows when divided() is first
// called.
ScaledExactMatrix ScaledExactMatrix::of_divided(Value divided, DecimalExponent q) {
  ScaledExactMatrix scaled;
  scaled.q_ = q;
  scaled.matrix_ = std::move(divided);
  return scaled;
}

// Either entries_ or matrix_ is set from construction on, so where entries_ is empty matrix_ can
// be dereferenced. The result is kept, and later calls return the same object.
const ExactMatrix& ScaledExactMatrix::divided() const {
  if (!divided_) {
    if (entries_) {
      divided_ = entries_->divided_by_power_of_ten(q_);
    } else {
      // Made by of_divided from Fractions and Ints, every one of which reads exactly.
      std::optional<RationalMatrix> rows = la_exact_rows(*matrix_);
      // Where asserts are compiled out, a failed reading yields an empty matrix instead of
      // dereferencing an empty optional.
      assert(rows);
      divided_ = ExactMatrix(rows ? std::move(*rows) : RationalMatrix());
    }
  }
  return *divided_;
}

// Calling divided() here cannot loop back, because with entries_ empty it works from matrix_.
// Dividing by 10^-q restores the size: q = 2 takes 5/2 to 250.
const ExactMatrix& ScaledExactMatrix::entries() const {
  if (!entries_) entries_ = q_ == 0 ? divided() : divided().divided_by_power_of_ten(-q_);
  return *entries_;
}

const Value& ScaledExactMatrix::matrix() const {
  if (!matrix_) matrix_ = divided().to_fractions();
  return *matrix_;
}

ScaledExactMatrix la_scaled_exact_matrix(ExactMatrix entries) {
  // The order must be read before entries is moved from on the next line.
  const DecimalExponent q = entries.decimal_order();
  return ScaledExactMatrix(std::move(entries), q);
}

py::PyResultOf<ScaledExactMatrix> la_scaled_exact_matrix(const Value& A) {
  QV_TRY(E, la_exact_matrix_entries(A));
  return la_scaled_exact_matrix(ExactMatrix(std::move(E)));
}

}  // namespace qv::la
