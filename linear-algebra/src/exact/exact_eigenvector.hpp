// A simple real eigenvalue of an exact matrix and its eigenvector to the last bit of every entry:
// the eigenvalue sharpened on the characteristic polynomial far beyond the floats, then the
// eigenvector by exact inverse iteration with that shift. Along its own eigenvector each step grows
// an iterate by the inverse of the shift's distance, along any other by the inverse of a gap, so
// one step leaves of the others a part some thousands of binary orders below the iterate: below
// the least subnormal of a unit vector even for an entry far below the others, where a float shift
// leaves of it rounding residue of the larger entries (6e-17 for an entry of -7e-151).
#pragma once

#include <optional>
#include <vector>

#include "exact/exact_polynomial_types.hpp"
#include "exact/exact_reading.hpp"
#include "exact/rounded_eigenpair.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"

namespace qv::la {

// The eigenpair of A (square, exact) for the root of its characteristic polynomial `c` (monic) near
// `lambda` (nonzero; a double, or one times a power of two beyond the doubles). That root is held to
// lie within 2^-30 of lambda, relatively, and to be the only root there: the signs of c about the
// sharpened point prove a root, and the caller's separation of moduli that no other lies so near.
// The iteration starts from `start` (an approximate eigenvector, or anything with a part along it),
// then from the unit vectors. Nothing where no root is proved there, or no start settles with the
// growth of its own eigenvector.
py::PyResultOf<std::optional<RoundedEigenpair>> la_rounded_eigenpair(const ExactRows& A, const ExactPolynomial& c,
                                                                   const py::Rational& lambda,
                                                                   const std::vector<double>& start);

}  // namespace qv::la
