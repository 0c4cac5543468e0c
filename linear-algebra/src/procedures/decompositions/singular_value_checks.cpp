// The verification of the singular values: power sums of the claimed values against traces of
// powers of the exact Gram matrix, which see each value against |A|_F, and the count of the Gram
// matrix's exact polynomial's roots around each value, which sees it against itself.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "procedures/common/decomposition_support.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/decompositions/kernels_svd.hpp"
#include "reading/readers.hpp"
#include "exact/real_rooted_spectrum.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using decomposition_support::lookup;
using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using py::PyResult;
using py::Value;

Value exact_zero() { return py::make_fraction(py::Rational(0)); }

// tr(G^j) for j = 1 .. k, G the Gram matrix of the exact rows x columns matrix E.
PyResult gram_power_traces_of(const Value& E, std::int64_t rows, std::int64_t columns, std::int64_t k) {
  QV_TRY(T, la_transpose_matrix(E));
  QV_TRY(G, columns <= rows ? la_multiply_matrices(T, E) : la_multiply_matrices(E, T));
  QV_TRY(order, length(G));
  Value M = G;
  std::vector<Value> traces;
  for (std::int64_t power = 1; power <= k; ++power) {
    std::vector<Value> diagonal;
    for (std::int64_t i = 0; i < order; ++i) {
      QV_TRY(d, entry(M, i, i));
      diagonal.push_back(std::move(d));
    }
    QV_TRY(trace, py::py_sum(py::make_list(std::move(diagonal)), exact_zero()));
    traces.push_back(std::move(trace));
    if (power == k) break;
    QV_TRY(next, la_multiply_matrices(M, G));
    M = std::move(next);
  }
  return py::make_list(std::move(traces));
}

// x / 10^q for every entry of the exact E (or of a vector), as Fractions: each comparison of the
// check is homogeneous in A, so it gives the same result on A divided by a power of ten, and there
// a matrix scaled as a whole by 10^q costs what the unscaled one costs.
PyResult divided_by_power_of_ten(const Value& x, int q) {
  if (q == 0) return x;
  const Value divisor = py::make_fraction(la_exact_power_of_ten(-q));
  if (!x.is(py::ValueKind::List)) return py::py_mul(x, divisor);
  std::vector<Value> items;
  for (const Value& item : py::seq_record(x).items) {
    QV_TRY(divided, divided_by_power_of_ten(item, q));
    items.push_back(std::move(divided));
  }
  return py::make_list(std::move(items));
}

}  // namespace

// The power sums s_1^(2j) + ... + s_k^(2j) of the claimed values equal tr(G^j), and both are at most
// |A|_F^(2j), the scale of the j-th comparison. The comparison is made exactly and rounded once:
// formed in floats the j-th powers of entries around 1e16 overflow, and a correct answer would be
// withheld as a failed verification. The scale is |A|_F^2 itself, not max(1, |A|_F^2): a floor of 1
// passed any claim for a matrix of entries near 1e-170. Only a zero matrix has nothing to scale by,
// and keeps 1.
PyResult la_check_singular_value_power_sums(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(claimed, lookup(outputs, "singular_values"));
  QV_TRY(rows, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(columns, length(first_row));
  const std::int64_t k = std::min(rows, columns);
  QV_TRY(values, py::py_iter_collect(claimed));
  if (static_cast<std::int64_t>(values.size()) != k) return la_get_fail_residual();
  bool negative = false;
  for (const Value& s : values) {
    QV_TRY(below, py::py_lt(s, Value::int64(0)));
    negative = negative || below;
  }
  if (negative) return la_get_fail_residual();
  bool increasing = false;
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    QV_TRY(up, py::py_lt(values[i], values[i + 1]));
    increasing = increasing || up;
  }
  if (increasing) return la_get_fail_residual();

  // About the decimal order of A's largest entry.
  const auto q = static_cast<int>(la_rough_decimal_exponent(la_largest_exponent(A)));
  QV_TRY(exact_matrix, la_make_exact_matrix(A));
  QV_TRY(E, divided_by_power_of_ten(exact_matrix, q));
  QV_TRY(exact_claims, la_make_exact_vector(claimed));
  QV_TRY(exact_values, divided_by_power_of_ten(exact_claims, q));
  QV_TRY(traces, gram_power_traces_of(E, rows, columns, k));
  std::vector<Value> squares;
  for (const Value& row : py::seq_record(E).items)
    for (const Value& e : py::seq_record(row).items) {
      QV_TRY(square, py::py_mul(e, e));
      squares.push_back(std::move(square));
    }
  QV_TRY(frobenius_squared, py::py_sum(py::make_list(std::move(squares)), exact_zero()));
  const Value scale = py::py_truthy(frobenius_squared) ? frobenius_squared : Value::int64(1);
  std::vector<Value> errors;
  for (std::int64_t j = 1; j <= k; ++j) {
    std::vector<Value> powers;
    for (const Value& s : py::seq_record(exact_values).items) {
      QV_TRY(power, py::py_pow(s, Value::int64(2 * j)));
      powers.push_back(std::move(power));
    }
    QV_TRY(power_sum, py::py_sum(py::make_list(std::move(powers)), exact_zero()));
    QV_TRY(trace, item(traces, j - 1));
    QV_TRY(difference, py::py_sub(power_sum, trace));
    QV_TRY(magnitude, py::py_abs(difference));
    QV_TRY(scale_j, py::py_pow(scale, Value::int64(j)));
    QV_TRY(relative, py::py_truediv(magnitude, scale_j));
    QV_TRY(rounded, py::py_float(relative));
    errors.push_back(std::move(rounded));
  }
  if (errors.empty()) return std::unexpected(py::value_error("max() arg is an empty sequence"));
  // The power sums see each value only against |A|_F; the roots of the Gram matrix's exact
  // polynomial judge each against itself, a cluster by the count of roots around it.
  std::vector<double> claims;
  for (const Value& s : values) {
    QV_TRY(d, py::py_as_f64(s));
    claims.push_back(d);
  }
  QV_TRY(polynomial, la_gram_spectrum_polynomial(A));
  if (!la_claims_hold(polynomial, claims, kClaimBand, true)) return la_get_fail_residual();
  // A subnormal claim is within half of 2^-1074 of its value at best, up to half of itself; the
  // count above has judged it to the last place of the subnormals, and no product can do better.
  const bool subnormal = std::any_of(claims.begin(), claims.end(), [](double d) {
    return d != 0.0 && d < float_range::kSmallestNormal;
  });
  if (la_svd_column_scales(A) && !subnormal) {
    // Entries far apart in scale: a value far below sigma_1 is invisible in power sums relative to
    // |A|_F^(2j). The product of the squared values against the exact det of the Gram matrix sees
    // it; a product 1e-6 off (each value about that much) fails, as the compute refuses it.
    QV_TRY(T, la_transpose_matrix(E));
    QV_TRY(G, columns <= rows ? la_multiply_matrices(T, E) : la_multiply_matrices(E, T));
    QV_TRY(gram_determinant, la_compute_determinant(G));
    if (!py::py_eq(gram_determinant, Value::int64(0))) {
      Value product = py::make_fraction(py::Rational(1));
      for (const Value& s : py::seq_record(exact_values).items) {
        QV_TRY(square, py::py_mul(s, s));
        QV_TRY(next, py::py_mul(product, square));
        product = std::move(next);
      }
      QV_TRY(difference, py::py_sub(product, gram_determinant));
      QV_TRY(relative, py::py_truediv(difference, gram_determinant));
      QV_TRY(magnitude, py::py_abs(relative));
      QV_TRY(rounded, py::py_float(magnitude));
      errors.push_back(Value::float64(rounded.float_value() * 1e-3));
    }
  }
  return la_max_residual(errors);
}

}  // namespace qv::la
