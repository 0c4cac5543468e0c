// The symmetric eigenvalue checks' measure for a graded matrix. Power sums and residuals against |A|
// see only the eigenvalues near the largest; on a graded matrix each eigenvalue is owed accuracy
// relative to itself, and this measure judges each claim so, exactly, on A's own polynomial.
#pragma once

#include "py/value.hpp"

namespace qv::la {

// 0.0 unless A is graded (la_has_graded_diagonal). Else la_own_size_deviation of the claims on the
// exact characteristic polynomial of A made exact: the largest relative Newton step (at least 1/n of
// the distance to the nearest root, so a claim passing at t lies within n t |l| of an eigenvalue) and
// the product of the claims against det A; FAIL_RESIDUAL where a step is undefined (l = 0 or
// p'(l) = 0 while p(l) != 0). Where a claim is a subnormal float, which no claim can be to its own
// size, the claims are judged instead by la_claims_hold at kClaimBand: 0.0 or FAIL_RESIDUAL.
// `claimed` must have as many entries as A has rows.
py::PyResult la_check_graded_eigenvalues(const py::Value& A, const py::Value& claimed);

}  // namespace qv::la
