// The conjugate-pair rule of a real matrix's spectrum, written once: the tolerance at which an
// imaginary part is rounding, the greedy matching of the values above the axis with those below,
// and the canonical list built from the real values and the matched pairs, and the separation that
// classifies by the tolerance (the exact spectrum classifies by a count of real roots); both end in
// the one canonical list.
#pragma once

#include <vector>

#include "exact/conjugate_matching.hpp"
#include "py/value.hpp"

namespace qv::la {

// Imaginary parts within this multiple of max(1, scale) count as rounding of a real eigenvalue.
inline constexpr double kRealTolerance = 1e-11;

// The canonical list: the Floats `real` ascending, then the Complex values `upper` (imaginary part
// above the axis) sorted by (real, imaginary) part, each matched with a value of `lower` (below the
// axis) and both replaced by the exact pair (z + conj(w)) / 2 and its conjugate, the pairs ordered by
// real part and then by imaginary part descending. The Value error kNotConjugatePairs where `upper`
// and `lower` differ in number.
py::PyResult la_conjugate_pair_form(std::vector<py::Value> real, std::vector<py::Value> upper,
                                    std::vector<py::Value> lower);

// The canonical list of the numbers `values` belonging to a matrix of magnitude `scale`: those whose
// imaginary part is within 1e-11 max(1, scale) of 0 as Floats, ascending; the others matched greedily
// into exact conjugate pairs (each pair the mean of a value and its partner's conjugate), ordered by
// real part and then by imaginary part descending. Unequal counts above and below the tolerance give
// the Value error kNotConjugatePairs. Applied to its own result it returns an equal list.
py::PyResult la_separate_conjugate_pairs(const py::Value& values, const py::Value& scale);

}  // namespace qv::la
