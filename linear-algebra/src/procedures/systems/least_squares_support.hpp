// What the least-squares capabilities share (least_squares.cpp, least_squares_fits.cpp,
// least_squares_projections.cpp): the vector reader with their limits, the fits' residual and the
// normal equations' deviation that the solution's and the polynomial's checks both measure.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "py/error.hpp"
#include "py/value.hpp"

namespace qv::la::least_squares_support {

// The floors of the relative measures: 1e-300 only keeps an all-zero problem from dividing by zero.
inline constexpr double kTinyScale = 1e-300;

inline constexpr std::string_view kLengthsDiffer = "x and y must have the same number of values";

// la_read_vector of `value` named `name`: exactly `length` entries unless it is None, from
// `min_length` to `max_length` (None for no limit).
py::PyResult read_vector(const py::Value& value, std::string_view name, const py::Value& length,
                         std::int64_t min_length, const py::Value& max_length);

// numerator / max(floor, denominator).
py::PyResult relative_to(const py::Value& numerator, double floor, const py::Value& denominator);

// fsum of the given terms.
py::PyResult fsum_of(std::vector<py::Value> terms);

// The Vandermonde matrix of `x` up to degree d: each row x_i ** 0, ..., x_i ** d, with the runtime's
// ** (exact for Fractions, floating point for Floats; x ** 0 is 1 also for x = 0).
py::PyResult vandermonde(const py::Value& x, std::int64_t d);

// r = y - V c in floating point, each entry of V c one fsum.
py::PyResult fit_residual(const py::Value& V, const py::Value& y, const py::Value& c);

// |V^T r| / max(1e-300, |V|_F (|y| + |V|_F |c|)) for r = y - V c: how far c is from the normal
// equations of V c = y, relative to the size of the data.
py::PyResult normal_equations_deviation(const py::Value& V, const py::Value& y, const py::Value& c,
                                        const py::Value& r);

}  // namespace qv::la::least_squares_support
