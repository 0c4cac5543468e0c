// The one-sided Jacobi (Hestenes) singular value decomposition, the one SVD of the model: plane
// rotations of column pairs until every pair is orthogonal to working precision, in floating point
// through the runtime's operators, so its results are the same bits wherever it runs.
#pragma once

#include <string_view>
#include <vector>

#include "exact/float_range.hpp"
#include "py/error.hpp"
#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kSvdNotConverged = "the Jacobi SVD did not converge";
// The refusal of a matrix whose singular values, found with each column at its own scale, do not
// multiply to its exact determinant.
inline constexpr std::string_view kSvdBeyondScale =
    "the rows and columns of A lie too far apart in scale for its singular values to be found in floating point";

// The decomposition of 2^-exponent A, the power of two that brings the largest entry of A into
// [0.5, 1) (0 for a zero matrix, or one with a NaN or an infinity): A[i][j] = 2^exponent times the
// sum over k of S[k] W[k][i] V[k][j]. S holds the n singular values of the scaled matrix (n =
// len(A[0])), largest first, equal values in column order; W[k] the unit left vector of S[k] (m
// zeros when S[k] is 0), V[k] the right vector. The callers pass m >= n. After 80 sweeps that still
// rotate a pair the Value error kSvdNotConverged. A is only read. With `resolve_tiny_columns` a
// column whose squared length is below the normal range is still rotated and measured (lifted by a
// power of two), so a smallest singular value far below the largest keeps its relative accuracy;
// without it such a column is left alone and its length is the plain one (a rounding residue of a
// rank-deficient matrix comes out as 0.0).
//
// A matrix whose entries lie far apart in scale (some nonzero entry below 2^-100 of the largest: a
// column or a row of entries near 1e-150 beside one near 1e150) is decomposed with every working
// column kept at its own power of two, as sketched in kernels_svd.cpp; its S entries far below the
// largest may then round to subnormals or 0.0 at the shared exponent. `sigma` holds every singular
// value exactly in either case, as a fraction in [0.5, 1) and a binary exponent ({0.0, 0} for 0),
// in the order of S. `column_scales` says which sweeps ran: with them, each value carries the
// relative accuracy that the conditioning of A's columns allows, not only an accuracy relative to
// the largest. `always_column_scales` runs those sweeps whatever the spread: for a caller that must
// judge small values relative to themselves (a tie between two values far below the largest).
struct ScaledSvd {
  py::Value W, S, V;
  int exponent = 0;
  std::vector<ScaledDouble> sigma;
  bool column_scales = false;
};
py::PyResultOf<ScaledSvd> la_jacobi_svd_scaled(const py::Value& A, bool resolve_tiny_columns = false,
                                               bool always_column_scales = false);

// la_jacobi_svd_scaled for a caller that needs the singular values alone (S, `exponent`, `sigma`).
// Where the sweeps still rotate in their 80th sweep (entries far apart in scale whose columns are not
// a well-conditioned matrix times a diagonal one, as [[1, 1, 1e-100], [1, 0, 0], [1, 0, 1e-150]],
// whose smallest column keeps shrinking by rounding), the values are found exactly on the Gram
// polynomial of A instead (la_exact_sigma): S at the exponent of A's largest entry, W and V None.
py::PyResultOf<ScaledSvd> la_jacobi_svd_values(const py::Value& A, bool resolve_tiny_columns = false);

// The Tuple (W, S, V) of la_jacobi_svd_scaled with S the values of `sigma`, so a singular value
// beyond the range of floats is inf or has lost its bits; the capabilities use the scaled form.
py::PyResult la_jacobi_svd(const py::Value& A);

// For a decomposition made with each column at its own scale, whether the product of the squared
// singular values lies within 1e-6 relative of `gram_determinant`, the exact det(M^T M) of the
// decomposed M (so each value within about that much): with column scales alone every value of
// A = B D keeps the accuracy cond(B) allows, but a matrix scaled on both sides, rows and columns,
// may lose a small one, and this product is what sees it. True for the plain sweeps and for a
// singular M, where there is nothing to compare.
py::PyResultOf<bool> la_sigma_product_holds(const ScaledSvd& svd, const py::Value& gram_determinant);

// Whether la_jacobi_svd_scaled decomposes the matrix of numbers M with column scales: some nonzero
// entry lies below 2^-100 of the largest (false for anything not a matrix of finite numbers).
bool la_svd_column_scales(const py::Value& M);

// fraction 2^exponent for one entry of ScaledSvd::sigma, a double (rounded where it is subnormal,
// inf beyond the largest float).
double la_sigma_value(const ScaledDouble& sigma);

}  // namespace qv::la
