// The pieces that the least-squares and vector-space capabilities share: their matrix reading,
// exact sums and dot products over Fractions, and the floating-point differences, deviations and
// scales their checks measure with. Arguments are borrowed and never written; every result is new.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "py/value.hpp"

namespace qv::la {

// A matrix input read under `name` with the MAX_DIM size limit and no row or column count.
py::PyResult la_read_limited_matrix(const py::Value& value, std::string_view name, bool square);
// The number of entries of a matrix's first row.
py::PyResultOf<std::int64_t> la_count_columns(const py::Value& matrix);

// sum(terms, Fraction(0)): exact for Fraction and integer terms, a Fraction even when empty.
py::PyResult la_exact_sum(std::vector<py::Value> terms);
// sum((a * b for a, b in zip(u, v)), Fraction(0)).
py::PyResult la_exact_dot(const py::Value& u, const py::Value& v);

// [a - b for a, b in zip(u, v)].
py::PyResult la_difference_vector(const py::Value& u, const py::Value& v);
// The rows of P - Q, pairing rows and then entries as zip does.
py::PyResult la_difference_rows(const py::Value& P, const py::Value& Q);
// The largest |P_ij - Q_ij| over the entries paired as in la_difference_rows, by la_max_residual:
// 0.0 when nothing pairs, FAIL_RESIDUAL when any deviation is NaN.
py::PyResult la_largest_deviation(const py::Value& P, const py::Value& Q);

// max(floor, x) as the runtime's max takes it: floor unless floor < x, so a NaN x gives floor.
py::PyResult la_at_least(double floor, const py::Value& x);

}  // namespace qv::la
