// The matrix exponential by scaling and squaring, in floating point.
#pragma once

#include "py/value.hpp"

namespace qv::la {

// exp(A) of a square matrix of numbers: A / 2^s with s = ceil(log2(|A|_1 / 0.5)) (0 when
// |A|_1 <= 0.5) plus `extra_squarings`, the Taylor series of that (at most 39 terms, stopping after
// the first term whose largest entry is at most 1e-18 of the partial sum's), then s squarings.
// Refuses nothing; A is only read.
py::PyResult la_expm_scaling_squaring(const py::Value& A, const py::Value& extra_squarings);

}  // namespace qv::la
