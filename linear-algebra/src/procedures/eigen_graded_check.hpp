// The symmetric eigenvalue checks' measure for a graded matrix. Power sums and residuals against |A|
// see only the eigenvalues near the largest; on a graded matrix each eigenvalue is owed accuracy
// relative to itself, and this measure judges each claim so, exactly, on A's own polynomial.
#pragma once

#include <vector>

#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

// 0.0 unless A is graded (la_has_graded_diagonal). Else, with p the exact characteristic polynomial
// of A made exact, the largest of |p(l) / p'(l)| / |l| over the claimed l (a Newton step, which is
// at least 1/n of the distance to the nearest root, so a claim passing at t lies within n t |l| of an
// eigenvalue) and of |prod l - det A| / |det A| where det A is not 0 (so no eigenvalue is claimed twice
// in place of another); FAIL_RESIDUAL where a step is undefined (l = 0 or p'(l) = 0 while p(l) != 0).
// `claimed` must have as many entries as A has rows.
py::PyResult la_check_graded_eigenvalues(const py::Value& A, const py::Value& claimed);

// det(x I - A) for A made exact (la_make_exact_matrix), by Faddeev-LeVerrier: the coefficients of
// x^0 .. x^n, the last 1. The error of the exact conversion for an entry that is no number.
py::PyResultOf<std::vector<py::Rational>> la_exact_characteristic_polynomial(const py::Value& A);

}  // namespace qv::la
