// The one-sided Jacobi (Hestenes) singular value decomposition, the one SVD of the model: plane
// rotations of column pairs until every pair is orthogonal to working precision, in floating point
// through the runtime's operators, so its results are the same bits wherever it runs.
#pragma once

#include <string_view>

#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kSvdNotConverged = "the Jacobi SVD did not converge";

// The Tuple (W, S, V) with A[i][j] = sum over k of S[k] W[k][i] V[k][j]: S the n singular values
// (n = len(A[0])), largest first, equal values in column order; W[k] the unit left vector of S[k]
// (m zeros when S[k] is 0), V[k] the right vector. The callers pass m >= n. After 80 sweeps that
// still rotate a pair the Value error kSvdNotConverged. A is only read.
py::PyResult la_jacobi_svd(const py::Value& A);

}  // namespace qv::la
