// The cubic spline capabilities, natural and clamped, and the exact kernel behind both: the knot
// second derivatives from the spline's linear system, then the one cubic piece that holds the point.
#pragma once

#include <span>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

// S(at) exactly, for strictly increasing exact knots x (at least 2), values y of the same length and
// x[0] <= at <= x[-1], none of which it tests. Natural end rows (M_0 = M_m = 0) when slope_start
// is None, and then slope_end is not read; clamped end rows S'(x_0) = slope_start and
// S'(x_m) = slope_end otherwise. The system is solved by the shared exact square solver.
py::PyResult la_solve_cubic_spline(const py::Value& x, const py::Value& y, const py::Value& at,
                                   const py::Value& slope_start, const py::Value& slope_end);

// inputs: x (strictly increasing, 3 to 60), y, at (within the knots). {"value": S(at)}.
py::PyResult la_natural_cubic_spline_compute(std::span<const py::Value> inputs);
pack::NativeResult la_natural_cubic_spline_check(py::PyResult computed, const pack::InputMap& inputs);

// inputs: x (strictly increasing, 2 to 60), y, slope_start, slope_end, at. {"value": S(at)}.
py::PyResult la_clamped_cubic_spline_compute(std::span<const py::Value> inputs);
pack::NativeResult la_clamped_cubic_spline_check(py::PyResult computed, const pack::InputMap& inputs);

}  // namespace qv::la
