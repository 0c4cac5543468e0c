// The verification routines of the eigenvalue checks: power sums against exact traces and the
// references that re-measure claimed eigenpairs against A. Each reads its arguments only; a claim
// of the wrong form gives FAIL_RESIDUAL, never an error.
#pragma once

#include "py/value.hpp"

namespace qv::la {

// max over k = 1 .. n of |sum(complex(l) ** k for l in claimed) - tr(A^k)| / max(1, |A|_F) ** k, the
// traces exact (A made exact) and rounded once; FAIL_RESIDUAL when claimed does not have n entries.
py::PyResult la_check_eigenvalue_power_sums(const py::Value& A, const py::Value& claimed);

// symmetric_eigenvectors: n ascending eigenvalues and an n x n table of sign-fixed rows, else
// FAIL_RESIDUAL; then the largest of max |A v - l v| / max(1, |A|_F), max |V V^T - I| and the power sums.
py::PyResult la_check_orthonormal_eigenpairs(const py::Value& inputs, const py::Value& outputs);

// power_iteration and inverse_iteration: a sign-fixed eigenvector of n entries and unit length within
// 1e-12, else FAIL_RESIDUAL; then the larger of |A v - l v| and | |l| - m |, both over max(1, |A|_F),
// m the largest (dominant) or smallest modulus of the QR spectrum; and, held to the pair's own size
// on A as given, the componentwise backward error of (l, v) and the Newton step of l on A's exact
// characteristic polynomial relative to l, FAIL_RESIDUAL where a root of that polynomial lies beyond
// (or below) l by more than 1e-9 of it. NaN gives FAIL_RESIDUAL.
py::PyResult la_check_dominant_eigenpair(const py::Value& inputs, const py::Value& outputs);
py::PyResult la_check_smallest_eigenpair(const py::Value& inputs, const py::Value& outputs);

// 0.0 when the claimed eigenvalues of the symmetric A are its eigenvalues with their multiplicities,
// each within a relative 2^-40 of itself (found on A's exact characteristic polynomial);
// FAIL_RESIDUAL otherwise.
py::PyResult la_check_symmetric_eigenvalue_claims(const py::Value& A, const py::Value& claimed);

}  // namespace qv::la
