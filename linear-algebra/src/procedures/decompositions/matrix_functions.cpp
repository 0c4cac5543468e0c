// The matrix functions: the principal square root of a symmetric positive definite matrix, from
// its Jacobi eigendecomposition, and the exponential by scaling and squaring, each compute beside
// its check.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "procedures/common/decomposition_support.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "procedures/eigen/eigen_scaling.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/decompositions/kernels_expm.hpp"
#include "procedures/eigen/kernels_jacobi.hpp"
#include "reading/readers.hpp"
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

// The Floats of A times 2^k, each entry scaled from the digits it was typed with
// (la_as_read_times_power_of_two): a matrix of subnormals is rooted as read, not as its floats'
// few digits.
PyResult scaled_as_read(const Value& A, int k) {
  if (k == 0) return A;
  QV_TRY(floats, decomposition_support::map_entries(A, py::py_float));
  return la_as_read_scaled_by_power_of_two(floats, k);
}

}  // namespace

// ---- matrix_square_root -------------------------------------------------------------------------

PyResult la_matrix_square_root_compute(std::span<const Value> inputs) {
  QV_TRY(A, la_read_symmetric_matrix(py::py_arg(inputs, 0), py::make_str("A")));
  QV_TRY(E, la_make_exact_matrix(A));
  QV_TRY(definite, decomposition_support::leading_minors_positive_in_turn(E));
  if (!definite) return refuse(kSquareRootNotDefinite);
  // The root has degree 1/2 in A: where the eigen-solvers would scale A by 2^-e, it is scaled by the
  // power of four 4^-floor(e/2) instead (an exact step, within a factor 2 of that scaling), and
  // the root found for it is scaled back by 2^floor(e/2). Neither the rotations' squares nor the
  // eigenvalues then leave the float range.
  // A graded A keeps its largest entry up to 2^1010 (eigen_scaling::symmetric_exponent), so that its
  // smallest entries, and with them its smallest eigenvalues, are not pushed below the floats.
  QV_TRY(e, eigen_scaling::symmetric_exponent(A));
  const int half = la_half_exponent(e);
  QV_TRY(scaled, scaled_as_read(A, -2 * half));
  QV_TRY(eigen, la_diagonalize_symmetric(scaled));
  const Value& lambda = py::tuple_items(eigen)[0];
  const Value& Q = py::tuple_items(eigen)[1];
  QV_TRY(n, length(A));
  std::vector<Value> roots;
  for (const Value& l : py::seq_record(lambda).items) {
    // No square root of a float below 0 is taken; a 0 gives a singular root, which the check judges.
    QV_TRY(negative, py::py_lt(l, Value::int64(0)));
    if (negative) return refuse(kSquareRootSingularInFloats);
    QV_TRY(root, pymath::pymath_call("sqrt", l));
    roots.push_back(std::move(root));
  }
  std::vector<Value> rows;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < n; ++j) {
      std::vector<Value> products;
      for (std::int64_t k = 0; k < n; ++k) {
        QV_TRY(qik, entry(Q, i, k));
        QV_TRY(scaled, py::py_mul(qik, roots[static_cast<std::size_t>(k)]));
        QV_TRY(qjk, entry(Q, j, k));
        QV_TRY(product, py::py_mul(scaled, qjk));
        products.push_back(std::move(product));
      }
      QV_TRY(sum, pymath::py_fsum(py::make_list(std::move(products))));
      row.push_back(std::move(sum));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  QV_TRY(root, decomposition_support::symmetrized(py::make_list(std::move(rows))));
  QV_TRY(X, eigen_scaling::scaled_matrix(root, half));
  return py::make_dict({{py::make_str("sqrt"), X}});
}

pack::NativeResult la_matrix_square_root_check(PyResult computed, const pack::InputMap& inputs) {
  // A and the claimed root are scaled as the compute scales them (by 4^-k and 2^-k), so that the
  // residual, relative to max(1, |A|_F), is relative to A's own size at every scale.
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(A, decomposition_support::lookup(in, "A"));
    QV_TRY(X, decomposition_support::lookup(out, "sqrt"));
    QV_TRY(e, eigen_scaling::largest_exponent(A));
    const int half = la_half_exponent(e);
    if (half == 0) return la_measure_square_root_residual(in, out);
    QV_TRY(scaled_A, scaled_as_read(A, -2 * half));
    // A claim that is no matrix of numbers is left for the reference to judge.
    PyResult scaled_X = eigen_scaling::scaled_matrix(X, -half);
    const Value scaled_in = py::make_dict({{py::make_str("A"), scaled_A}});
    const Value scaled_out = py::make_dict({{py::make_str("sqrt"), scaled_X ? *scaled_X : X}});
    return la_measure_square_root_residual(scaled_in, scaled_out);
  });
}

// ---- matrix_exponential -------------------------------------------------------------------------

PyResult la_matrix_exponential_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), true));
  QV_TRY(n, length(A));
  // The 1-norm is at least every entry's magnitude, so an entry above the limit refuses the matrix
  // before the column sums are formed: entries near the largest float would overflow them.
  for (const Value& row : py::seq_record(A).items)
    for (const Value& x : py::seq_record(row).items) {
      QV_TRY(f, py::py_float(x));
      if (std::fabs(f.float_value()) > static_cast<double>(kLargestNorm)) return refuse(kExponentialNorm);
    }
  std::vector<Value> column_sums;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<Value> magnitudes;
    for (std::int64_t j = 0; j < n; ++j) {
      QV_TRY(x, entry(A, j, i));
      QV_TRY(magnitude, py::py_abs(x));
      magnitudes.push_back(std::move(magnitude));
    }
    QV_TRY(sum, pymath::py_fsum(py::make_list(std::move(magnitudes))));
    column_sums.push_back(std::move(sum));
  }
  QV_TRY(norm, decomposition_support::largest_of(std::move(column_sums)));
  QV_TRY(too_large, py::py_lt(Value::int64(kLargestNorm), norm));
  if (too_large) return refuse(kExponentialNorm);
  QV_TRY(E, la_expm_scaling_squaring(A, Value::int64(0)));
  return py::make_dict({{py::make_str("exponential"), E}});
}

pack::NativeResult la_matrix_exponential_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_measure_exponential_residual);
}

}  // namespace qv::la
