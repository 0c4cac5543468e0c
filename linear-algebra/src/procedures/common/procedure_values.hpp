// Small values that the linear-system and sparse procedures build alike: a refusal, the exact zero
// that exact sums start from, the entrywise difference of two vectors, and exact answers rounded to
// floats with the refusal of one that no float holds.
#pragma once

#include <span>
#include <string_view>

#include "exact/float_range.hpp"
#include "py/value.hpp"

namespace qv::la {

// The Value error with `message`: a refused condition, shown to the user as it is.
py::PyResult la_refuse(std::string_view message);

// Fraction(0), a new Fraction record.
py::PyResult la_fraction_zero();

// [u_i - v_i for u_i, v_i in zip(u, v)]: as long as the shorter, each difference a counted operator.
py::PyResult la_subtract_entries(const py::Value& u, const py::Value& v);

// la_convert_to_float of an exact answer (a number or nested Lists of them), except that an entry
// beyond the largest float is refused as la_float_answer words it for the output `symbol`, not
// handed out as inf for the check to withhold without a reason. A tiny entry still rounds (to 0.0
// at the end of the range): in a vector or matrix that is a component's rounding, not a verdict.
// An answer all of whose entries are that tiny (a single number among them) is refused as its
// largest entry, as "smaller than the smallest number": shown as zeros it would be a wrong answer.
py::PyResult la_float_answers(const py::Value& exact, std::string_view symbol);

}  // namespace qv::la
