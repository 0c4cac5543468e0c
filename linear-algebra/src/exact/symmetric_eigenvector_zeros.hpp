// The entries of a symmetric matrix's eigenvector that are exactly 0: for a simple eigenvalue lambda
// with unit eigenvector v, v_i^2 is det(lambda I - A_(i)) / p'(lambda), A_(i) being A without row and
// column i, so v_i = 0 exactly where lambda is also a root of det(x I - A_(i)).
#pragma once

#include <cstddef>
#include <vector>

#include "exact/exact_polynomial_types.hpp"
#include "py/exact.hpp"

namespace qv::la {

// For each i with candidates[i], whether entry i of the eigenvector of the eigenvalue of the exact
// symmetric A lying in (lo, hi] is exactly 0; all false unless exactly one eigenvalue (a simple one)
// lies there.
std::vector<bool> la_eigenvector_zero_entries(const RationalMatrix& A, const py::Rational& lo, const py::Rational& hi,
                                              const std::vector<bool>& candidates);

}  // namespace qv::la
