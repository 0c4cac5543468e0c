// The exact route of the Cholesky and QR factors (exact_factor_route.hpp).
#include "procedures/decompositions/exact_factor_route.hpp"

#include <cmath>
#include <cstddef>
#include <vector>

#include "exact/exact_factor_minors.hpp"
#include "exact/exact_factors.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "procedures/arithmetic/vectors.hpp"
#include "py/convert.hpp"
#include "reading/readers.hpp"
#include "py/records.hpp"

namespace qv::la::exact_factor_route {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Value;

// |T|_F |T^-1|_F of the upper triangular T (n x n), infinite where T^-1 is not finite.
double upper_condition(const FloatRows& T) {
  const std::size_t n = T.size();
  double norm2 = 0.0, inverse2 = 0.0;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i; j < n; ++j) norm2 += T[i][j] * T[i][j];
  // Column j of T^-1 by back substitution on e_j.
  for (std::size_t j = 0; j < n; ++j) {
    std::vector<double> x(n, 0.0);
    for (std::size_t ii = j + 1; ii-- > 0;) {
      double sum = ii == j ? 1.0 : 0.0;
      for (std::size_t k = ii + 1; k <= j; ++k) sum -= T[ii][k] * x[k];
      x[ii] = sum / T[ii][ii];
    }
    for (double v : x) inverse2 += v * v;
  }
  const double condition = std::sqrt(norm2) * std::sqrt(inverse2);
  return std::isfinite(condition) ? condition : HUGE_VAL;
}

PyResultOf<ExactMatrix> as_read(const Value& A) {
  auto rows = la_exact_rows(A, FloatReading::kShortestDecimal);
  if (!rows) return std::unexpected(py::other_error("the matrix is not one of numbers"));
  return ExactMatrix(std::move(*rows));
}

Value list_of(const FloatRows& rows) {
  std::vector<Value> out;
  for (const auto& row : rows) {
    std::vector<Value> entries;
    for (double x : row) entries.push_back(Value::float64(x));
    out.push_back(py::make_list(std::move(entries)));
  }
  return py::make_list(std::move(out));
}

}  // namespace

PyResultOf<FloatRows> float_rows(const Value& M) {
  FloatRows rows;
  for (const Value& row : py::seq_record(M).items) {
    QV_TRY(entries, la_doubles_of(row));
    rows.push_back(std::move(entries));
  }
  return rows;
}

PyResultOf<bool> cholesky_judged_exactly(const Value& L, const Value& A, std::int64_t n) {
  QV_TRY(l, float_rows(L));
  QV_TRY(a, float_rows(A));
  // The transpose of D L, upper triangular: the factor of D A D, whose condition sets the error of
  // every entry relative to its row.
  FloatRows T(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
  for (std::size_t i = 0; i < T.size(); ++i) {
    const int s = la_half_binary_exponent(a[i][i]);
    for (std::size_t j = 0; j <= i; ++j) T[j][i] = la_times_power_of_two(l[i][j], -s);
  }
  const double condition = upper_condition(T);
  return condition * condition > kExactFactorCondition;
}

PyResultOf<bool> qr_judged_exactly(const Value& R, const Value& A, std::int64_t n) {
  QV_TRY(r, float_rows(R));
  QV_TRY(a, float_rows(A));
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
    std::vector<double> column;
    for (const auto& row : a) column.push_back(row[j]);
    const int e = la_largest_binary_exponent(std::span<const double>(column));
    for (std::size_t i = 0; i <= j; ++i) r[i][j] = la_times_power_of_two(r[i][j], -e);
  }
  return upper_condition(r) > kExactFactorCondition;
}

PyResultOf<std::optional<Value>> exact_cholesky(const Value& A) {
  QV_TRY(E, as_read(A));
  auto L = la_exact_cholesky_factor(E);
  if (!L) return std::optional<Value>();
  return std::optional<Value>(list_of(*L));
}

PyResultOf<std::optional<Value>> exact_qr(const Value& A) {
  QV_TRY(E, as_read(A));
  auto qr = la_exact_qr_factors(E);
  if (!qr) return std::optional<Value>();
  // A diagonal entry of R that is not 0 but rounds to 0 cannot be shown (R's diagonal is positive):
  // refused with its size, the root of the exact r_jj^2.
  for (const py::Rational& square : qr->vanishing_diagonal_squares)
    QV_TRY_VOID(la_sqrt_size_refusal(py::make_fraction(square), "R"));
  return std::optional<Value>(py::make_dict({{py::make_str("Q"), list_of(qr->Q)}, {py::make_str("R"), list_of(qr->R)}}));
}

PyResultOf<bool> cholesky_rounded_once(const Value& L, const Value& A) {
  auto claimed = float_rows(L);
  if (!claimed) return false;
  QV_TRY(E, as_read(A));
  return la_is_rounded_cholesky_factor(E.entries(), *claimed);
}

PyResultOf<bool> qr_rounded_once(const Value& Q, const Value& R, const Value& A) {
  auto claimed_Q = float_rows(Q);
  auto claimed_R = float_rows(R);
  if (!claimed_Q || !claimed_R) return false;
  QV_TRY(E, as_read(A));
  return la_are_rounded_qr_factors(E.entries(), *claimed_Q, *claimed_R);
}

}  // namespace qv::la::exact_factor_route
