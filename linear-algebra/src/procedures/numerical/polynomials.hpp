// The polynomial layer of the root finders and the quadrature rules: coefficient lists (highest
// power first, 1 to 13 entries, leading zeros dropped while more than one remains), Horner's
// scheme in floating point and the derivative's coefficient list.
#pragma once

#include "py/value.hpp"

namespace qv::la {

// The largest number of coefficients a capability reads: degree 12.
inline constexpr std::int64_t kMostCoefficients = 13;

// A new list of 1 to 13 finite numbers read with la_read_vector under `name`, of the kinds they
// arrived with; leading entries equal to 0 are dropped (each drop a new slice) while more than one
// remains. The count is taken before the drop, so 14 entries are refused even with a leading 0.
py::PyResult la_read_coefficients(const py::Value& value, const py::Value& name);

// r = 0.0, then r = r * x + c for each coefficient in order: always a Float for real inputs (an
// empty iterable gives 0.0); nothing is tested, so an infinite x gives an infinite value.
py::PyResult la_eval_polynomial(const py::Value& coefficients, const py::Value& x);

// [c_i * (n - i) for the coefficients but the last], each entry of its coefficient's kind; [0.0]
// for a single coefficient.
py::PyResult la_derivative_coefficients(const py::Value& coefficients);

}  // namespace qv::la
