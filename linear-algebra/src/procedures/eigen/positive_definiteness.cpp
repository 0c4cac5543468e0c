// Positive definiteness of a symmetric matrix by Sylvester's criterion on its exact leading minors.
// Entries are made exact first, so a typed 0.1 is 1/10; an exact minor beyond the float range is
// refused rather than shown rounded to 0.0 or infinity.
#include "procedures/eigen/eigenvalues.hpp"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "exact/answer_range.hpp"
#include "procedures/common/check.hpp"
#include "procedures/common/decomposition_support.hpp"
#include "procedures/eigen/eigen_scaling.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "reading/readers.hpp"
#include "py/compare.hpp"
#include "py/records.hpp"

namespace qv::la {

using kernel_access::item;
using kernel_access::length;
using matrix_access::lookup;
using py::PyResult;
using py::Value;

// ---- positive_definiteness -----------------------------------------------------------------------

PyResult la_positive_definiteness_compute(std::span<const Value> inputs) {
  QV_TRY(A, la_read_symmetric_matrix(py::py_arg(inputs, 0), py::make_str("A")));
  QV_TRY(E, la_make_exact_matrix(A));
  QV_TRY(n, length(A));
  // Every minor is computed, also after a non-positive one: all of them are reported.
  std::vector<Value> minors;
  for (std::int64_t k = 1; k <= n; ++k) {
    std::vector<Value> block;
    for (std::int64_t i = 0; i < k; ++i) {
      QV_TRY(row, item(E, i));
      const auto& entries = py::seq_record(row).items;
      block.push_back(py::make_list(std::vector<Value>(entries.begin(), entries.begin() + k)));
    }
    QV_TRY(minor, la_compute_determinant(py::make_list(std::move(block))));
    minors.push_back(std::move(minor));
  }
  QV_TRY(positive, decomposition_support::leading_minors_positive(E));
  QV_TRY(leading, la_float_answers(minors, "leading_minors"));
  return py::make_dict({{py::make_str("positive_definite"), Value::boolean(positive)},
                        {py::make_str("leading_minors"), std::move(leading)}});
}

pack::NativeResult la_positive_definiteness_check(PyResult computed, const pack::InputMap& inputs) {
  // Exact and deterministic: a second run reproduces the compute's own result bit for bit.
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(A, lookup(in, "A"));
    const Value args[] = {A};
    QV_TRY(reference, la_positive_definiteness_compute(args));
    constexpr std::string_view kKeys[] = {"positive_definite"};
    QV_TRY(definite, matrix_access::measure_against_recompute(out, reference, kKeys));
    // Minor k is homogeneous of degree k: both lists are measured as the minors of A scaled by a
    // power of two into [1/2, 1), so that a minor far below the first is judged at its own size.
    const int e = la_largest_exponent(A);
    QV_TRY(claimed_minors, lookup(out, "leading_minors"));
    QV_TRY(reference_minors, lookup(reference, "leading_minors"));
    QV_TRY(claimed_scaled, eigen_scaling::scaled_by_degree(claimed_minors, e, 1));
    QV_TRY(reference_scaled, eigen_scaling::scaled_by_degree(reference_minors, e, 1));
    QV_TRY(minors, la_measure_residual_against(claimed_scaled, reference_scaled));
    const Value residuals[] = {definite, minors};
    return la_max_residual(residuals);
  });
}

}  // namespace qv::la
