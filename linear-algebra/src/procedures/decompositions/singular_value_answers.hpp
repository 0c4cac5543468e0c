// The parts of an answer that the singular-value capabilities form alike, from the sweeps or from
// the exact route: the refusal of a rank k out of range, a value handed back from its own scale, the
// low-rank answer with its tail values, and the length of that tail.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "exact/float_range.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "py/error.hpp"
#include "py/value.hpp"

namespace qv::la::singular_value_answers {

// The refusal of a rank k that is no whole number from 1 to r, or nothing.
std::optional<py::PyError> rank_refusal(const py::Value& k, std::int64_t r);

// x 2^exponent for an answer that may be tiny beside the others (an error of a good approximation):
// refused beyond the largest float, and where it is nonzero but would show as 0.0.
py::PyResult scaled_back_scalar(double x, int exponent, std::string_view symbol);

// The answer's dict with its tail values sigma_(k+1) .. sigma_r.
LowRankAnswer low_rank_answer(py::Value approximation, py::Value error2, py::Value errorF,
                              const std::vector<ScaledDouble>& sigma, std::int64_t k);

// sqrt(fsum(sigma_t^2 for t = k .. r - 1)) as a Float and a binary exponent: the values are taken
// at the scale of sigma_k (the tail's largest), where their squares are of the order of 1, and the
// root is handed back with that exponent, so a tail far below sigma_1 keeps its digits.
py::PyResultOf<ScaledDouble> tail_length(const std::vector<ScaledDouble>& sigma, std::int64_t k, std::int64_t r);

}  // namespace qv::la::singular_value_answers
