// The shared symmetric eigen-solver: cyclic Jacobi rotations in floating point, every step a runtime
// operator with Python's semantics, so its results are the same bits wherever it runs.
#pragma once

#include <string_view>

#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kJacobiNotConverged = "the Jacobi iteration did not converge";

// A diagonal whose binary exponents span more than this many orders (about 1e6) makes a graded
// matrix, judged entry by entry against its own diagonal. Below it the normwise stop, 1e-17 |A|
// (under 2^-56), leaves an entry at most 2^(20 - 56), about 1.5e-11, of the geometric mean of its two
// diagonal entries, so every eigenvalue of a well-conditioned D B D already has the relative accuracy
// graded input is owed, and ordinary matrices keep the normwise stop and their answers bit for bit.
inline constexpr int kGradedSpread = 20;

// Whether the square matrix A (numbers of any real kind, read as their doubles) is graded: every
// diagonal entry nonzero and finite, and their binary exponents more than kGradedSpread apart.
py::PyResultOf<bool> la_has_graded_diagonal(const py::Value& A);

// The Tuple (eigenvalues, V) of a square symmetric matrix: the diagonal of the final working matrix
// in index order, and the accumulated rotations, whose column j is the eigenvector of eigenvalue j.
// On a graded matrix (la_has_graded_diagonal) the passes stop only when every strict upper entry is
// negligible against sqrt(|a_pp a_qq|), which gives each eigenvalue of a graded SPD matrix to high
// relative accuracy; elsewhere against the Frobenius norm. Nothing is sorted, scaled or sign-normalised. After 100 passes the matrix they leave is accepted
// when its off-diagonal part is within 1e-14 of the input's Frobenius norm, else the Value error
// kJacobiNotConverged. A is only read.
py::PyResult la_diagonalize_symmetric(const py::Value& A);

}  // namespace qv::la
