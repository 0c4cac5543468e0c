// Singular vectors and the polar factor in exact arithmetic, for the matrices whose floating-point
// SVD fails: entries that need more than a float's digits to tell the small singular values apart,
// or the rows and columns far apart in scale. Every solve is exact, so the accuracy of a vector
// depends on the singular values' separation from the shift, never on sigma_1 / sigma_k.
#pragma once

#include <optional>
#include <vector>

#include "exact/exact_polynomial_types.hpp"
#include "exact/exact_reading.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"

namespace qv::la {

// Right singular vectors of the exact m x n matrix E (m >= n), one for each shift, orthonormal, in
// the order of the shifts: shifts[t] is sigma_t^2 to a few units in a float's last place or closer,
// largest first (each step shrinks the rest of an iterate by about the shift's error over the gap).
// Each is found by exact inverse iteration on E^T E - shifts[t] I (factored once, nudged off an
// exact root), every iterate rounded to floats and made orthogonal to the vectors found before, so
// that equal or clustered values give an orthonormal basis of their subspace. Doubles, n each.
// Nothing where a shift cannot be factored or no start finds a vector of its own value. They depend
// on E only through E^T E: a memo in use (request_memo.hpp) serves them again for E's rows in
// another order.
py::PyResultOf<std::optional<std::vector<std::vector<double>>>> la_exact_right_singular_vectors(
    const RationalMatrix& E, const std::vector<py::Rational>& shifts);

// The orthogonal polar factor of the exact nonsingular square E to within about 2^-accuracy in
// each entry, by Newton's iteration X <- (z X + (z X)^-T) / 2 with each inverse exact: the inverse
// of a nearly singular E keeps every digit, so the factor is right where sigma_1 / sigma_n is beyond
// what floats can hold. Rounding an iterate moves its polar factor by the rounding's size over the
// iterate's smallest singular value, which is 1 or more after the first step, so each iterate is
// rounded to `accuracy` bits plus the binary orders of its largest singular value (bounded from the
// step before) below its largest entry, at most `most_bits`: the first iterates keep the digits
// that sigma_1 / sigma_n asks for, the later ones, near orthogonal, only those of the answer. Near
// orthogonal, Newton-Schulz steps X <- X (3 I - X^T X) / 2 take the place of the inverses.
// Entries below 2^(16 - most_bits), which the iteration does not know to a digit, are 0. Nothing
// where an iterate is singular or the iteration does not settle.
py::PyResultOf<std::optional<RationalMatrix>> la_exact_polar_factor(const RationalMatrix& E, int accuracy,
                                                                   int most_bits);


// Every entry of Y = num / den (den > 0, the fractions not in lowest terms) rounded to the nearest
// multiple of 2^(e - bits), ties upward, where e is the largest over the nonzero entries, each in
// lowest terms, of the numerator's bit length less the denominator's (floor(log2) of the largest
// entry or one more): a Newton iterate of la_exact_polar_factor, one precision for the whole matrix
// on one power of two. The same numbers whatever fraction of each entry Y holds.
RationalMatrix la_rounded_below_largest(const IntegerRows& Y, int bits);

}  // namespace qv::la
