// The iterations' check of an eigenvector entry that the residual cannot see, on a road of its own:
// A as read and the claimed eigenvalue l brought to one integer matrix M = d (A - l I), its scaled
// inverse R = det(M) M^-1 formed once by fraction-free Gauss-Jordan elimination, and the claimed
// vector stepped by R until its entries, each kept to some thousand bits of its own size, round to
// the same doubles twice running. Each step shrinks the parts along the other eigenvectors by the
// ratio of l's distance from its eigenvalue to its distance from the next, and the entries keep
// their own digits however far below the others they lie, so the settled vector is the eigenvector
// of the eigenvalue nearest l entry by entry. Neither the characteristic polynomial nor the compute's
// exact eigenpair is used: a fault of either is judged, not repeated.
#pragma once

#include <vector>

#include "py/error.hpp"
#include "py/value.hpp"

namespace qv::la {

// The largest miss of the claimed unit vector v (up to its sign) from that settled eigenvector, each
// entry's miss relative to the settled entry and floored at 2^-1022; 0 where no start settles on an
// eigenvector whose eigenvalue lies within 2^-24 of l (a claim the eigenvalue's own measure
// withholds); NaN where l is no finite nonzero number or A - l I has no inverse even after l is
// moved by 2^-60 of itself.
py::PyResultOf<double> la_eigenvector_adjugate_deviation(const py::Value& A, double lambda,
                                                         const std::vector<double>& v);

}  // namespace qv::la
