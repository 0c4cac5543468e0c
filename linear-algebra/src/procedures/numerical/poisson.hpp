// The discrete Poisson problems with zero boundary values: -u'' = f on n interior points of (0, L),
// solved exactly by the Thomas algorithm, and -(u_xx + u_yy) = f on an n x m interior grid, solved in
// floating point by banded elimination of the 5-point system. Both checks substitute the claimed u
// back into the difference equations.
#pragma once

#include <span>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

// f (1 to 200 values), L > 0 -> {"u": the interior values, "h": L/(n + 1)}.
py::PyResult la_poisson_1d_compute(std::span<const py::Value> inputs);
pack::NativeResult la_poisson_1d_check(py::PyResult computed, const pack::InputMap& inputs);
// max_k |2u_k - u_(k-1) - u_(k+1) - h^2 f_k| / max(1e-300, 4 max|u| + h^2 max|f|), or the relative
// error of the claimed h when that is larger; FAIL_RESIDUAL when u has not one value per f.
py::PyResult la_poisson_1d_residual(const py::Value& inputs, const py::Value& outputs);

// f (at most 12 x 12), h > 0 -> {"u": n rows of m values}.
py::PyResult la_poisson_2d_compute(std::span<const py::Value> inputs);
pack::NativeResult la_poisson_2d_check(py::PyResult computed, const pack::InputMap& inputs);
// The largest defect of the 5-point equations times h^2, relative to 8 max|u| + h^2 max|f| (at
// least 1e-300); FAIL_RESIDUAL when u does not have the shape of f.
py::PyResult la_poisson_2d_residual(const py::Value& inputs, const py::Value& outputs);

}  // namespace qv::la
