// The test that claimed polar factors U and P of A are the exact factors each rounded once, judged
// exactly on A as read and on the claim alone: U^T U - I and U P - A within what a rounding of every
// entry of U and P allows, so that nothing of the way the factors were formed takes part.
#pragma once

#include "exact/exact_factors.hpp"
#include "exact/exact_polynomial_types.hpp"

namespace qv::la {

// With U = U* + D and P = P* + G for the exact factors (U* U*^T = I, U* P* = A), |D| <= h and |G| <= g
// entry by entry, h and g half the spacing of the floats above each claimed entry of U and P:
//   |U^T U - I| <= h^T |U| + |U|^T h + 3 h^T h   and   |U P - A| <= |U| g + h |P| + 3 h g,
// each bound widened by 2^-20 of itself for factors formed from an iterate some 2^-40 of the least
// subnormal's spacing from the exact one. Then every entry of U and P is held to the exact factor
// that the claim itself settles on, within its rounding: an answer is each exact entry rounded once,
// however far below the largest it lies. False where a bound is broken, an entry is not finite or
// a shape is not n x n.
bool la_polar_factors_rounded_once(const RationalMatrix& A, const FloatRows& U, const FloatRows& P);

}  // namespace qv::la
