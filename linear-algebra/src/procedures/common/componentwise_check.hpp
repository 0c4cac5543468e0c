// The componentwise residual as a check measures it: of products given as Lists of numbers, with
// FAIL_RESIDUAL where they do not form M Y = T or an entry of zero size deviates.
#pragma once

#include "exact/componentwise_residual.hpp"
#include "py/value.hpp"

namespace qv::la {

// max over i, j of |(M Y - T)_ij| / ((|M| |Y|)_ij + t |T_ij| + 2^-1022 h_ij), exactly, then
// rounded once. M and Y are n x p and p x q Lists of rows of numbers (Floats by their exact binary
// values, Ints and Fractions as they are), T n x q or, for q = 1, a List of n numbers with Y then a
// List of p; t is 1 with `target_in_scale`, else 0. h_ij is the row sum of |M| (the right factor
// rounded) or the column sum of |Y| (the left): through it an entry rounded below the normal floats,
// which keeps only 2^-1075 absolutely, is measured as every other against its rounding. A rounded
// exact answer gives at most about 2^-52; an entry of zero size gives 0 when its deviation is 0 and
// FAIL_RESIDUAL otherwise. FAIL_RESIDUAL for shapes that do not match.
py::PyResult la_componentwise_residual(const py::Value& M, const py::Value& Y, const py::Value& T,
                                       bool target_in_scale, RoundedFactor rounded);

}  // namespace qv::la
