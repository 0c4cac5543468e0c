// The spectrum of a general real square matrix: Householder reduction to upper Hessenberg form, then
// the explicitly shifted QR algorithm in complex arithmetic, and the canonical order of the result.
#pragma once

#include <string_view>

#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kQrNotConverged = "the QR algorithm did not converge";
inline constexpr std::string_view kNotConjugatePairs = "the eigenvalues could not be separated into conjugate pairs";

// A new n x n List of Float rows, orthogonally similar to A and zero below the subdiagonal (except in
// a column that needed no reflection, which is left as it was). A is only read.
py::PyResult la_reduce_to_hessenberg(const py::Value& A);

// Every eigenvalue of the square matrix A in the canonical form of la_separate_conjugate_pairs
// (conjugate_pairs.hpp): the real ones as Floats, ascending, then Complex conjugate pairs. More than
// 200 n QR steps give the Value error kQrNotConverged; an unpairable result kNotConjugatePairs.
py::PyResult la_compute_eigenvalues_qr(const py::Value& A);

}  // namespace qv::la
