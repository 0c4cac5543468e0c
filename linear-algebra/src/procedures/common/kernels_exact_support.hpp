// What the exact kernels and their two variants (classical and fraction-free) share: the refusals
// of a singular matrix, the range builder, the exact identity and the partial pivot.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kSingularSystem =
    "the system has no unique solution (the coefficient matrix is singular)";
inline constexpr std::string_view kSingularMatrix =
    "the matrix is singular (its determinant is 0), so it has no inverse";

// start, start + step, ... while below stop (step > 0) or above it (step < 0); a zero step gives
// nothing. Counts no work step and cannot fail.
std::vector<py::Value> la_make_range(std::int64_t start, std::int64_t stop, std::int64_t step);

// The n x n identity of Fractions, the start of every exact power and of the characteristic
// polynomial's recurrence. Counts no work step and cannot fail.
py::Value la_exact_identity(std::int64_t n);

// The pivot key over the working matrix `matrix` (shared, not copied) and column `column`: called
// with a row index i it gives abs(matrix[i][column]).
py::Value la_pivot_key(py::Value matrix, std::int64_t column);

// The partial pivot of column `column` among rows start .. rows - 1 (start < rows): the first row
// of largest absolute entry, by max with la_pivot_key (one counted < per later candidate).
py::PyResultOf<std::int64_t> la_pivot_row(const py::Value& matrix, std::int64_t column, std::int64_t start,
                                          std::int64_t rows);

}  // namespace qv::la
