// The shared symmetric eigen-solver: cyclic Jacobi rotations in floating point, every step a runtime
// operator with Python's semantics, so its results are the same bits wherever it runs.
#pragma once

#include <string_view>

#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kJacobiNotConverged = "the Jacobi iteration did not converge";

// The Tuple (eigenvalues, V) of a square symmetric matrix: the diagonal of the final working matrix
// in index order, and the accumulated rotations, whose column j is the eigenvector of eigenvalue j.
// Nothing is sorted, scaled or sign-normalised. After 100 passes the matrix they leave is accepted
// when its off-diagonal part is within 1e-14 of the input's Frobenius norm, else the Value error
// kJacobiNotConverged. A is only read.
py::PyResult la_diagonalize_symmetric(const py::Value& A);

}  // namespace qv::la
