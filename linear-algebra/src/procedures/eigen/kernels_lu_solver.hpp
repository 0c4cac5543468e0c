// One floating-point LU factorisation with partial pivoting, kept inside a solve function that can be
// applied to any number of right-hand sides: the operator of inverse iteration and of its polishing.
#pragma once

#include "py/value.hpp"

namespace qv::la {

// The Function value la_lu_solve over P M = L U of the square matrix M (rows of at least n numbers,
// read through float()). It never refuses: an exactly zero pivot column gets the pivot
// 1e-300 + 1e-15 max(1, |M|_F), so a singular M yields very long solutions rather than a failure.
// Called with b, la_lu_solve returns a new List x with M x = b up to rounding; the factors are never
// changed, so it may be applied to its own results. M is only read.
py::PyResult la_make_lu_solver(const py::Value& M);

}  // namespace qv::la
