// Scaling and squaring. The scaled matrix has 1-norm at most 1/2, where the Taylor series converges
// fast (16 terms for [[1]]); its terms are formed as T_k = T_(k-1) B / k, never as powers and
// factorials apart, so nothing overflows before the squarings.
#include "procedures/decompositions/kernels_expm.hpp"

#include <cstdint>
#include <vector>

#include "procedures/common/decomposition_support.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_float.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::entry;
using kernel_access::length;
using py::PyResult;
using py::Value;

// The series ends after 39 terms at the latest; with |B|_1 <= 1/2 the stop test is met long before.
constexpr std::int64_t kMaxTerms = 39;
// About a hundredth of the rounding unit 2^-53 (1.1e-16), so the first term left out is far too
// small to move the largest entry of the sum.
constexpr double kStopRatio = 1e-18;

// The largest |x| over the entries, row by row.
PyResult largest_magnitude(const Value& M) {
  std::vector<Value> magnitudes;
  for (const Value& row : py::seq_record(M).items)
    for (const Value& x : py::seq_record(row).items) {
      QV_TRY(magnitude, py::py_abs(x));
      magnitudes.push_back(std::move(magnitude));
    }
  return decomposition_support::largest_of(std::move(magnitudes));
}

}  // namespace

PyResult la_expm_scaling_squaring(const Value& A, const Value& extra_squarings) {
  QV_TRY(n, length(A));
  QV_TRY(extra, py::py_as_i64(extra_squarings));
  std::vector<Value> column_sums;
  for (std::int64_t j = 0; j < n; ++j) {
    std::vector<Value> magnitudes;
    for (std::int64_t i = 0; i < n; ++i) {
      QV_TRY(x, entry(A, i, j));
      QV_TRY(magnitude, py::py_abs(x));
      magnitudes.push_back(std::move(magnitude));
    }
    // The magnitudes are summed with one rounding at the end, so the norm that picks s does not
    // depend on the order of the rows.
    QV_TRY(sum, pymath::py_fsum(py::make_list(std::move(magnitudes))));
    column_sums.push_back(std::move(sum));
  }
  QV_TRY(norm, decomposition_support::largest_of(std::move(column_sums)));

  // The extra squarings count even when the norm needs no halving. The total must not be negative:
  // the divisor would then enlarge A, and the squaring loop, running zero times, would not undo
  // it.
  std::int64_t s = extra;
  QV_TRY(large, py::py_lt(Value::float64(0.5), norm));
  if (large) {
    // For a norm of 3 the ratio is 6, log2 gives 2.58 and the ceiling 3, so B has norm 3/8;
    // rounding down to 2 would leave 3/4, above the 1/2 the series relies on.
    QV_TRY(ratio, py::py_truediv(norm, Value::float64(0.5)));
    QV_TRY(log2, pymath::pymath_call("log2", ratio));
    QV_TRY(ceiling, pymath::pymath_call("ceil", log2));
    QV_TRY(halvings, py::py_as_i64(ceiling));
    QV_TRY(total, kernel_access::counted_add(halvings, extra));
    s = total;
  }
  QV_TRY(divisor, py::py_pow(Value::int64(2), Value::int64(s)));
  QV_TRY(B, decomposition_support::map_entries(A, [&](const Value& x) -> PyResult {
           QV_TRY(converted, py::py_float(x));
           return py::py_truediv(converted, divisor);
         }));

  // E is the partial sum and T the latest term; both start as the identity, the term for k = 0.
  QV_TRY(E, la_make_identity(Value::int64(n)));
  QV_TRY(T, la_make_identity(Value::int64(n)));
  for (std::int64_t k = 1; k <= kMaxTerms; ++k) {
    QV_TRY(product, la_multiply_matrices_float(T, B));
    QV_TRY(term, decomposition_support::map_entries(
                     product, [k](const Value& x) { return py::py_truediv(x, Value::int64(k)); }));
    T = std::move(term);
    std::vector<Value> sum_rows;
    // These references look into the lists E and T hold now, so the sums go into new rows and E is
    // replaced only after the last read.
    const auto& e_rows = py::seq_record(E).items;
    const auto& t_rows = py::seq_record(T).items;
    for (std::size_t i = 0; i < e_rows.size() && i < t_rows.size(); ++i) {
      const auto& es = py::seq_record(e_rows[i]).items;
      const auto& ts = py::seq_record(t_rows[i]).items;
      std::vector<Value> row;
      for (std::size_t j = 0; j < es.size() && j < ts.size(); ++j) {
        QV_TRY(sum, py::py_add(es[j], ts[j]));
        row.push_back(std::move(sum));
      }
      sum_rows.push_back(py::make_list(std::move(row)));
    }
    E = py::make_list(std::move(sum_rows));
    // Tested after the term is added, on largest entries only. A zero matrix stops at k = 1, since
    // its term is 0.
    QV_TRY(t, largest_magnitude(T));
    QV_TRY(e, largest_magnitude(E));
    QV_TRY(bound, py::py_mul(Value::float64(kStopRatio), e));
    QV_TRY(negligible, py::py_le(t, bound));
    if (negligible) break;
  }
  // Undoes the division by 2^s, as exp(A) = exp(B)^(2^s): for [[1]], s = 1, B = 0.5, and 1.6487
  // squared gives 2.7183. The count must match the exponent of the divisor.
  for (std::int64_t k = 0; k < s; ++k) {
    QV_TRY(square, la_multiply_matrices_float(E, E));
    E = std::move(square);
  }
  return E;
}

}  // namespace qv::la
