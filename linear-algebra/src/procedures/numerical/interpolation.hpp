// The interpolation capabilities on a table of points: the broken line, the Lagrange form, the
// Newton divided differences and the power-basis coefficients of the interpolating polynomial.
// Every compute reads the table exactly (a float at its shortest decimal text) and rounds its
// answer to floats once, at the end.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "pack/native.hpp"
#include "py/error.hpp"
#include "py/value.hpp"

namespace qv::la {

// None when xs[0] <= t <= xs[-1] (exact, both ends inside; the upper end compared only when the
// lower holds), else the refusal "the point must lie within the range of the x values (no
// extrapolation)". xs is a read table of at least one point.
py::PyResult la_refuse_outside_table(const std::vector<py::Value>& xs, const py::Value& t);

// The values divided by their common power of ten 10^k, where take_out_power_of_ten takes one out,
// and k; the values and 0 where it does not or a value is no Fraction. Uncounted: the arithmetic on
// the divided values is the same operations, so the work counter moves as for the values typed.
long la_divide_by_common_power_of_ten(std::vector<py::Value>& values);

// The index k of the interval [xs[k], xs[k+1]] that holds t, for t within a table of at least two
// increasing points: the interval starting at a knot t equals, the last one for the last knot.
py::PyResultOf<std::size_t> la_locate_interval(const std::vector<py::Value>& xs, const py::Value& t);

// inputs: x (strictly increasing, 2 to 60), y, at (within the table). {"value": the broken line at `at`}.
py::PyResult la_linear_interpolation_compute(std::span<const py::Value> inputs);
pack::NativeResult la_linear_interpolation_check(py::PyResult computed, const pack::InputMap& inputs);

// inputs: x (distinct, 1 to 60, any order), y, at (anywhere). {"value": p(at)}.
py::PyResult la_lagrange_interpolation_compute(std::span<const py::Value> inputs);
// Measured against Neville's recurrence, an exact evaluation of the same polynomial by another road.
pack::NativeResult la_lagrange_interpolation_check(py::PyResult computed, const pack::InputMap& inputs);
// Neville's value at the exact point t from the data as typed, as a Float.
py::PyResult la_lagrange_interpolation_reference(const py::Value& x, const py::Value& y, const py::Value& t);

// inputs: x (distinct, 1 to 60, in the order given), y. {"coefficients": [f[x0], f[x0,x1], ...]}.
py::PyResult la_newton_divided_differences_compute(std::span<const py::Value> inputs);
pack::NativeResult la_newton_divided_differences_check(py::PyResult computed, const pack::InputMap& inputs);

// inputs: x (distinct, 1 to 15), y. {"coefficients": [c0, c1, ...]}, lowest power first.
py::PyResult la_interpolating_polynomial_compute(std::span<const py::Value> inputs);
pack::NativeResult la_interpolating_polynomial_check(py::PyResult computed, const pack::InputMap& inputs);
// The largest misfit at a data point, |p(x_i) - y_i| / sum |c_k x_i^k| with every term exact (the
// share of the subnormal spacing a rounded coefficient may lose added to the sum), FAIL_RESIDUAL for
// a coefficient list of the wrong length.
py::PyResult la_interpolating_polynomial_residual(const py::Value& inputs, const py::Value& outputs);

}  // namespace qv::la
