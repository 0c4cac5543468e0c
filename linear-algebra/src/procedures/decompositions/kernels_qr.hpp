// The Householder QR factorisation in floating point, reduced form with a positive diagonal of R.
#pragma once

#include "py/value.hpp"

namespace qv::la {

// The Tuple (Q, R) of an m x n matrix, m >= n >= 1: Q m rows of n Floats with orthonormal columns,
// R n rows of n Floats, upper triangular (0.0, or -0.0 in a negated row, below the diagonal), its
// diagonal made non-negative by negating rows of R with the columns of Q. Refuses nothing; a column
// whose remaining part is zero gets no reflection. A is only read. Each column keeps its own scale:
// A D (D a diagonal of powers of two) gives Q and R D, so a column far below the others is factored
// to the precision of its own entries. Rows more than 2^40 apart in size are
// reflected largest first, each step pivoting on the row of its column's largest entry.
py::PyResult la_factor_qr_householder(const py::Value& A);

}  // namespace qv::la
