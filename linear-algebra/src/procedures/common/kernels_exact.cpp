// The shared exact kernels. Where every entry is a Fraction (as every caller hands them over) the
// arithmetic is fraction-free: the matrix becomes one integer matrix over a common denominator,
// eliminated Bareiss-style (Gauss-Jordan for the reduced form), and only the results are reduced to
// lowest terms (kernels_fraction_free.cpp says why every observable is unchanged). Any other input
// takes the value-level algorithm of kernels_exact_classical.cpp, which is also the tests' reference.
#include "procedures/common/kernels_exact.hpp"

#include "procedures/common/kernels_exact_classical.hpp"
#include "procedures/common/kernels_fraction_free.hpp"
#include "reading/readers.hpp"
#include "py/error.hpp"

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
  if (auto fast = la_compute_rank_fraction_free(A)) return std::move(*fast);
  return la_compute_rank_classical(A);
}

PyResult la_solve_square_system(const Value& A, const Value& b) {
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
