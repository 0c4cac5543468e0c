// Small values that the linear-system and sparse procedures build alike: a refusal, the exact zero
// that exact sums start from, and the entrywise difference of two vectors.
#pragma once

#include <string_view>

#include "py/value.hpp"

namespace qv::la {

// The Value error with `message`: a refused condition, shown to the user as it is.
py::PyResult la_refuse(std::string_view message);

// Fraction(0), a new Fraction record.
py::PyResult la_fraction_zero();

// [u_i - v_i for u_i, v_i in zip(u, v)]: as long as the shorter, each difference a counted operator.
py::PyResult la_subtract_entries(const py::Value& u, const py::Value& v);

}  // namespace qv::la
