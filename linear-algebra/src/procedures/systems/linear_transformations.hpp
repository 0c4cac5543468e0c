// The linear-transformation capabilities: the matrix-vector product and the rotation of a plane
// vector, each a compute with the shape ComputeFn and a check with the shape CheckFn.
#pragma once

#include <span>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

// A (at most MAX_DIM rows and columns), x with as many entries as A has columns -> {"image": A x},
// each entry the exact sum of the row's products rounded once; checked row by row against the float
// dot products, relative to |row| |x|.
py::PyResult la_matrix_vector_product_compute(std::span<const py::Value> inputs);
pack::NativeResult la_matrix_vector_product_check(py::PyResult computed, const pack::InputMap& inputs);

// v of 2 entries, angle in degrees -> {"rotated": R(angle) v}, in floats; a positive angle turns
// counterclockwise. Checked by the length of the claim and the cosine and sine of its turn from v.
py::PyResult la_rotate_vector_2d_compute(std::span<const py::Value> inputs);
pack::NativeResult la_rotate_vector_2d_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_measure_rotation_residual(const py::Value& inputs, const py::Value& result);

// The Tuple (cos, sin) of an angle in degrees, reduced modulo 360 first: exact at 0, 90, 180 and 270
// (by value, so 90.0 and 450 find 90), the portable cosine and sine of the reduced angle elsewhere.
py::PyResult la_cos_sin_degrees(const py::Value& angle);

}  // namespace qv::la
