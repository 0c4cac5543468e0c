// A matrix far from 1 in size read in decimal units: a system typed at 1e300 (or the Gram matrix of
// one at 1e600) held as D 10^q, D near 1, so that its integers over one common denominator lack the
// factor 10^q that every exact step would multiply through, and its answer put back exactly.
#pragma once

#include <optional>

#include "exact/exact_matrix.hpp"
#include "py/error.hpp"
#include "py/value.hpp"

namespace qv::la {

// la_make_exact_matrix(matrix) as D 10^q: where the largest entry lies beyond 10^kFarDecimalOrder or
// below its inverse, q is its decimal order and D the exact matrix divided by 10^q, each typed Float
// formed from its shortest digits (1.234e300 is 1234 10^297, so D holds 1.234), with no number of
// 10^300 made on the way; elsewhere q = 0 and D is la_make_exact_matrix(matrix) itself (its
// matrix()). A system typed at 1e300 is then solved at the cost of its unscaled twin, its answer put
// back exactly. For a List of row Lists of Ints and Floats; any other matrix takes
// la_make_exact_matrix and q = 0.
py::PyResultOf<ScaledExactMatrix> la_make_exact_matrix_in_decimal_units(const py::Value& matrix);

// A matrix of Fractions and Ints far from 1 in size (a decimal order beyond kFarDecimalOrder: typed at
// 1e300, or the Gram matrix of one at 1e600) as D = A 10^-q and q; nothing for any other matrix. Its
// integers over one common denominator then lack the factor 10^q that every step would multiply
// through.
std::optional<ScaledExactMatrix> la_divided_far_from_one(const py::Value& A);
// A with each column divided by 10 to its own decimal order, where one of them lies far from 1 (the
// columns of [A | b] for A typed at 1e300 and b near 1); nothing otherwise. Rank and column space
// are unchanged.
std::optional<py::Value> la_columns_divided_far_from_one(const py::Value& A);
// The List of Fractions and Ints `values` times 10^q, exactly (other lists as they are).
py::Value la_exact_times_power_of_ten(const py::Value& values, DecimalExponent q);

}  // namespace qv::la
