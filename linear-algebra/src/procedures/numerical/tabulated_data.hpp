// The tabulated-data reader of the interpolation, spline and quadrature capabilities: two lists x and
// y of equal length, at most 60 points, with the minimum count and the distinct and increasing tests
// each capability chooses, handed back as exact Fractions in the order given.
#pragma once

#include "py/value.hpp"

namespace qv::la {

// The largest table any capability reads.
inline constexpr std::int64_t kMostDataPoints = 60;

// The tuple (xs, ys) of new lists of Fractions, or the first refusal in this order: the vector
// reader's for x, then for y; "x and y must have the same number of values"; "the x values must be
// distinct" (when `distinct`); "the x values must be strictly increasing" (when `increasing`).
py::PyResult la_read_xy_data(const py::Value& x, const py::Value& y, const py::Value& min_count,
                             const py::Value& distinct, const py::Value& increasing);

}  // namespace qv::la
