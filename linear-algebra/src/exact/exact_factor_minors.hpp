// The Cholesky and QR factors in their determinantal form, to judge rounded factors by a road of
// their own: each entry is a ratio N / sqrt(D_(j-1) D_j) of exact minors of A (or of A^T A stacked
// over A), all of them found by one fraction-free elimination, and a claimed float passes where it is
// that ratio rounded once. The exact factors themselves (exact_factors.hpp) are formed otherwise, by
// Gram-Schmidt on the columns, so that a fault of one is not a fault of the other.
#pragma once

#include "exact/exact_factors.hpp"
#include "exact/exact_polynomial_types.hpp"

namespace qv::la {

// Whether every entry on and below the diagonal of L (n x n) lies within half a unit in its last
// place (half the least subnormal for 0) of the entry of the Cholesky factor of the exact A; false
// for A not positive definite or L of another shape.
bool la_is_rounded_cholesky_factor(const RationalMatrix& A, const FloatRows& L);
// The same of Q (m x n) and the entries on and above the diagonal of R (n x n) against the reduced
// factors of A = Q R with diag(R) > 0; false for dependent columns or factors of other shapes.
bool la_are_rounded_qr_factors(const RationalMatrix& A, const FloatRows& Q, const FloatRows& R);

}  // namespace qv::la
