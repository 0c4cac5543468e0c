// The matrix functions: the principal square root of a symmetric positive definite matrix, from
// its Jacobi eigendecomposition, and the exponential by scaling and squaring, each compute beside
// its check.
#include <cstdint>
#include <utility>
#include <vector>

#include "procedures/check.hpp"
#include "procedures/decomposition_support.hpp"
#include "procedures/decompositions.hpp"
#include "procedures/kernels_access.hpp"
#include "procedures/kernels_expm.hpp"
#include "procedures/kernels_jacobi.hpp"
#include "procedures/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using decomposition_support::read_matrix_a;
using decomposition_support::refuse;
using kernel_access::entry;
using kernel_access::length;
using py::PyResult;
using py::Value;

// The largest 1-norm the exponential accepts: beyond it the squarings amplify the series' rounding.
constexpr std::int64_t kLargestNorm = 50;

}  // namespace

// ---- matrix_square_root -------------------------------------------------------------------------

PyResult la_matrix_square_root_compute(std::span<const Value> inputs) {
  QV_TRY(A, la_read_symmetric_matrix(py::py_arg(inputs, 0), py::make_str("A")));
  // Definiteness is decided on the exact matrix E before any rounded eigenvalue exists: a
  // symmetric matrix is positive definite exactly when its leading principal minors are all
  // positive. For [[1, 2], [2, 1]] they are 1 and -3, so it is refused.
  QV_TRY(E, la_make_exact_matrix(A));
  QV_TRY(definite, decomposition_support::leading_minors_positive(E));
  if (!definite) return refuse(kSquareRootNotDefinite);
  QV_TRY(eigen, la_diagonalize_symmetric(A));
  // Both references point into eigen, which has to stay alive and unchanged until the sums below
  // are done.
  const Value& lambda = py::tuple_items(eigen)[0];
  const Value& Q = py::tuple_items(eigen)[1];
  QV_TRY(n, length(A));
  std::vector<Value> roots;
  // The roots keep the order of lambda, so roots[k] belongs to column k of Q. The exact test above
  // does not bound the rounded eigenvalues, so a failing sqrt still ends the compute here.
  for (const Value& l : py::seq_record(lambda).items) {
    QV_TRY(root, pymath::pymath_call("sqrt", l));
    roots.push_back(std::move(root));
  }
  std::vector<Value> rows;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < n; ++j) {
      std::vector<Value> products;
      // X[i][j] is the sum over k of Q[i][k] sqrt(lambda[k]) Q[j][k]. For [[5, 4], [4, 5]] the
      // eigenvalues 9 and 1 give roots 3 and 1, so X[0][1] = 3/2 - 1/2 = 1 and X[0][0] = 3/2 + 1/2
      // = 2.
      for (std::int64_t k = 0; k < n; ++k) {
        QV_TRY(qik, entry(Q, i, k));
        QV_TRY(scaled, py::py_mul(qik, roots[static_cast<std::size_t>(k)]));
        QV_TRY(qjk, entry(Q, j, k));
        QV_TRY(product, py::py_mul(scaled, qjk));
        products.push_back(std::move(product));
      }
      // fsum rounds the sum of the products once, so the order of the eigenvalues does not affect
      // it.
      QV_TRY(sum, pymath::py_fsum(py::make_list(std::move(products))));
      row.push_back(std::move(sum));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  // Entry (i, j) multiplies the root by Q[i][k] first and entry (j, i) by Q[j][k] first, so the
  // two can differ in their last bits until they are made equal here.
  QV_TRY(X, decomposition_support::symmetrized(py::make_list(std::move(rows))));
  return py::make_dict({{py::make_str("sqrt"), X}});
}

pack::NativeResult la_matrix_square_root_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_measure_square_root_residual);
}

// ---- matrix_exponential -------------------------------------------------------------------------

PyResult la_matrix_exponential_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), true));
  QV_TRY(n, length(A));
  std::vector<Value> column_sums;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<Value> magnitudes;
    for (std::int64_t j = 0; j < n; ++j) {
      // The row index is the inner j, so each sum runs down column i and the largest is the
      // 1-norm: [[1, -2], [3, 4]] gives 4 and 6, hence 6. Using n for both indices relies on A
      // being square.
      QV_TRY(x, entry(A, j, i));
      QV_TRY(magnitude, py::py_abs(x));
      magnitudes.push_back(std::move(magnitude));
    }
    QV_TRY(sum, pymath::py_fsum(py::make_list(std::move(magnitudes))));
    column_sums.push_back(std::move(sum));
  }
  QV_TRY(norm, decomposition_support::largest_of(std::move(column_sums)));
  // The comparison is strict, so a norm of exactly 50 is still accepted.
  QV_TRY(too_large, py::py_lt(Value::int64(kLargestNorm), norm));
  if (too_large) return refuse(kExponentialNorm);
  QV_TRY(E, la_expm_scaling_squaring(A, Value::int64(0)));
  return py::make_dict({{py::make_str("exponential"), E}});
}

pack::NativeResult la_matrix_exponential_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_measure_exponential_residual);
}

}  // namespace qv::la
