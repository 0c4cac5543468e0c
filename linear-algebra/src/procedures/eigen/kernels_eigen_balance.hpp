// Balancing before the eigenvalue QR: a diagonal similarity D A D^-1 by powers of two that brings
// each row and its column to comparable norms. It is exact in binary floating point, so the balanced
// matrix has A's eigenvalues, and the QR's rounding, its deflation and its conjugate-pair tolerance
// are then relative to the balanced norm rather than to the largest entry of a badly scaled A.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "exact/float_range.hpp"
#include "py/value.hpp"

namespace qv::la {

// The matrix the float eigenvalue solver works on, and how it relates to A: its entries are
// a_ij 2^(k_i - k_j - e), Floats, so that its eigenvalues times 2^e are A's. Where the balancing's
// exponents k_i span at most kBalancingSpread, k is all zeros and `matrix` is exactly A scaled by
// eigen_scaling (A itself when e is 0): a matrix of ordinary balance is solved unbalanced, bit for bit.
struct BalancedMatrix {
  py::Value matrix;
  std::vector<int> k;
  int e = 0;
};

// Balancing exponents that span no more than this many binary orders are dropped (the float range
// module gives the reason).
inline constexpr int kBalancingSpread = float_range::kBalancingSpread;

// The exponents k_i of the balancing of the n x n matrix whose entries, row by row, are `entries`
// (finite doubles): sweeps over the rows, each scaling row i by 2^-t and column i by 2^t where that
// brings the 2-norms of the two (diagonal included) within a factor 2 of each other and lowers their
// sum by at least 5%, until a sweep changes nothing. A row or column of zeros is left alone. Norms are
// kept as a fraction and a binary exponent, so no entry's size can overflow or underflow them.
std::vector<int> la_balance_exponents(std::span<const double> entries, std::size_t n);

// The square matrix A (numbers of any real kind, read as their doubles) balanced and scaled as
// above, ready for la_compute_eigenvalues_qr. The Type error of float() for a non-number entry.
py::PyResultOf<BalancedMatrix> la_balance_matrix(const py::Value& A);

// The permutation step of balancing: rows whose entries off the diagonal are all 0 within the rows
// and columns not yet isolated, and columns likewise, each isolate their diagonal entry as an
// eigenvalue (a permutation similarity makes A block triangular there). `isolated` are those rows in
// the order found, `block` the remaining rows in A's order, whose principal submatrix holds every
// other eigenvalue. `entries` are the n x n entries row by row.
struct IsolatedEigenvalues {
  std::vector<std::size_t> isolated;
  std::vector<std::size_t> block;
};
IsolatedEigenvalues la_isolate_eigenvalues(std::span<const double> entries, std::size_t n);

}  // namespace qv::la
