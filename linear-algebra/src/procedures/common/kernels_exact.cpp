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

#include "exact/decimal_units.hpp"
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
    if (auto fast = la_solve_square_system_fraction_free(divided->matrix(), b)) {
      if (!*fast) return std::move(*fast);
      return la_exact_times_power_of_ten(**fast, -divided->q());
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
