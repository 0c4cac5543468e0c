// The exact tests of definiteness and of the sign of a determinant, each one fraction-free
// elimination on the integers of the matrix: the one test of positive definiteness that every
// capability and every exact factor asks.
#pragma once

#include "exact/exact_polynomial_types.hpp"

namespace qv::la {

// Whether every leading principal minor of the exact square E is above 0: for a symmetric E, whether
// it is positive definite (Sylvester's criterion).
bool la_exactly_positive_definite(const RationalMatrix& E);

// The sign of det E (-1, 0 or 1) for the exact square E, by fraction-free elimination on its
// integers over one denominator.
int la_exact_determinant_sign(RationalMatrix E);

// Whether the exact symmetric S is positive semidefinite: positive definite by its leading minors
// on integers, or else by symmetric elimination on its rationals, where a negative pivot fails and
// a zero pivot passes only with the rest of its row zero (a semidefinite matrix has no other). The
// polar factor P is judged so as answered: a P whose floats pass a Cholesky test in floating point
// may still have an eigenvalue below 0.
bool la_exactly_semidefinite(RationalMatrix S);

}  // namespace qv::la
