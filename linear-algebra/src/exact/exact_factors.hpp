// The Cholesky and QR factors of an exact matrix, each entry the float nearest its exact value: the
// factors of the entries as read where the float recursions, on a nearly singular matrix, lose the
// digits of their smaller entries.
#pragma once

#include <optional>
#include <vector>

#include "exact/exact_matrix.hpp"
#include "py/exact.hpp"

namespace qv::la {

using FloatRows = std::vector<std::vector<double>>;

// The double nearest sqrt(r) for r >= 0, correctly rounded (subnormals included).
double la_nearest_square_root(const py::Rational& r);
// The double nearest sign(a) sqrt(a^2 / b) = a / sqrt(b), for b > 0.
double la_nearest_over_square_root(const py::Rational& a, const py::Rational& b);

// L with A = L L^T, L lower triangular with a positive diagonal, each entry correctly rounded: from
// the exact A = L' D L'^T, l_ij = l'_ij sqrt(d_j). Nothing where A is not positive definite
// (la_exactly_positive_definite).
std::optional<FloatRows> la_exact_cholesky_factor(const ExactMatrix& A);

// The reduced Q (m x n) and R (n x n) of A = Q R with a positive diagonal of R, each entry correctly
// rounded: from the exact Gram-Schmidt columns b_j (q_j = b_j / |b_j|, r_ij = b_i . a_j / |b_i|).
// Nothing where a column b_j is 0 (dependent columns). Beside them the exact r_jj^2 = |b_j|^2 of each
// diagonal entry that rounds to 0 (entries near the least subnormal), in column order, for its size.
struct FloatQr {
  FloatRows Q;
  FloatRows R;
  std::vector<py::Rational> vanishing_diagonal_squares;
};
std::optional<FloatQr> la_exact_qr_factors(const ExactMatrix& A);

}  // namespace qv::la
