// The spectrum of a general real square matrix, as the general eigenvalue capability answers it and
// as the extreme-eigenpair iteration decides on it which eigenvalue is extreme: one function for both.
#pragma once

#include "procedures/eigen/kernels_eigen_balance.hpp"
#include "py/value.hpp"

namespace qv::la {

// The canonical spectrum (la_separate_conjugate_pairs' form) of the square A times 2^-e, where
// balanced = la_balance_matrix(A) and e = balanced.e. The QR algorithm runs on the balanced matrix,
// or, where balancing rescaled rows, on the block that remains once the rows and columns isolating
// an eigenvalue (a diagonal entry, exact) are split off. Its values are kept where each passes its
// Newton step on A's exact characteristic polynomial relative to itself (so every matrix whose
// spectrum the QR gets right keeps it bit for bit); otherwise the spectrum is that polynomial's
// proved roots, and the Value error kEigenvaluesNotIncluded where they cannot be proved. The QR's
// refusals pass on where the exact side cannot stand in for them.
py::PyResult la_general_spectrum(const py::Value& A, const BalancedMatrix& balanced);

// Whether a spectrum of A times 2^-e (la_general_spectrum's) may have lost eigenvalues below the
// floats: e > 0 and some value with a real or imaginary part nonzero yet below the normal floats, or
// a real value 0 where 0 is no eigenvalue ([[1e-250, 0], [1, 1e250]] at 2^-331 holds 1e-250 as 0).
py::PyResultOf<bool> la_spectrum_lost_below_floats(const py::Value& A, const py::Value& spectrum, int e);

// The canonical spectrum of A itself, unscaled: the proved roots of A's exact characteristic
// polynomial, each a float of its own size; nothing where they cannot be proved or do not count
// right on that polynomial.
py::PyResultOf<std::optional<py::Value>> la_unscaled_exact_spectrum(const py::Value& A);

}  // namespace qv::la
