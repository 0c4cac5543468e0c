// The extreme eigenpair of a triangular matrix, read off its diagonal: the eigenvalues are the
// diagonal entries themselves, so they are known exactly at any scale, where scaling the matrix near
// 1 can round the small ones into the subnormals or to 0 and the iteration then has nothing to find.
#pragma once

#include <optional>
#include <vector>

#include "exact/exact_reading.hpp"

namespace qv::la {

// The diagonal entry of largest (is_max) or smallest modulus, with the direction of its eigenvector:
// the exact solution of (T - d I) v = 0 with v = 1 at d's place, divided by its largest magnitude and
// rounded once entry by entry. `separated` is false, and nothing else is set, when the next modulus
// lies within `gap` of the extreme one relative to the larger of the two. Nothing when T is not
// triangular (upper or lower, exact zeros on the other side).
struct TriangularEigenpair {
  bool separated = false;
  double eigenvalue = 0.0;
  std::vector<double> direction;
};
std::optional<TriangularEigenpair> la_triangular_extreme_eigenpair(const ExactRows& T, bool is_max, double gap);

}  // namespace qv::la
