// Scaling by powers of two for the float eigen-solvers and matrix functions. A matrix whose largest
// entry is below 1 is brought into [1, 2), one whose largest entry is 2^500 or more into
// [2^499, 2^500), by an exact power of two: every square, product and tolerance of the float methods
// then stays inside the float range, and the tolerances' floors of max(1, |A|) are relative to A's own
// size. The answers are scaled back by the same power (exact in binary floating point). A matrix
// whose largest entry lies in [1, 2^500) needs neither and is computed on its own entries, bit for bit.
#pragma once

#include <string_view>

#include "py/value.hpp"

namespace qv::la::eigen_scaling {

// The exponent e of the scaling M 2^-e: 0 when the largest |entry| m over the rows of M (numbers of
// any real kind) lies in [1, 2^500), or M is zero, which has nothing to scale by; for a larger m the e
// that brings it into [2^499, 2^500); for a smaller one, subnormals included, the e with
// 2^e <= m < 2^(e + 1). A non-number entry is the Type error of float().
py::PyResultOf<int> largest_exponent(const py::Value& M);
// The exponent the symmetric computes scale A by, 2^-e: largest_exponent's, or for a graded A
// (la_has_graded_diagonal) with its largest entry at 2^500 or more the least e >= 0 that leaves
// that entry below 2^1010, so that its smallest entries stay above the subnormals.
py::PyResultOf<int> symmetric_exponent(const py::Value& M);
// The same rule for a largest magnitude m given by its binary exponent b, 2^b <= m < 2^(b + 1).
int scaling_exponent(int b);

// x * 2^k for a real number (as a Float) or a Complex (both parts); x itself when k is 0. Exact
// unless the result leaves the range of normal floats. A non-number fails as float() does.
py::PyResult times_power_of_two(const py::Value& x, int k);
// A new List with every entry of the list v, or of every row of the matrix M, times 2^k; v or M
// itself when k is 0.
py::PyResult scaled_list(const py::Value& v, int k);
py::PyResult scaled_matrix(const py::Value& M, int k);
// A matrix as read scaled by 2^k, every entry a Float: la_as_read_times_power_of_two, so that a
// subnormal entry scaled up keeps the digits it was typed with (a typed 4e-320 is 4 10^-320, where
// its float holds 3.99999e-320) and is otherwise scaled_matrix's float.
py::PyResult as_read_scaled_matrix(const py::Value& M, int k);

// Entry i of the List or Tuple x times 2^-(e (i + first)), as a new List: the coefficients or minors
// of A 2^-e from those of A, entry i being homogeneous of degree i + first in A. Anything else is
// returned unchanged, for a residual measure to fail on.
py::PyResult scaled_by_degree(const py::Value& x, int e, int first);

// The answer x * 2^k (x a Float or Complex computed on the scaled problem) for the output `symbol`:
// the scaled-back number, or the float range's size refusal (la_scaled_size_refusal of its larger
// part) when it is beyond the largest float or, x being nonzero, below the normal floats on a scale
// 2^k below 2^kFinestScale (on a larger scale such a value is below the method's own rounding and is
// shown as computed).
py::PyResult unscaled_answer(const py::Value& x, int k, std::string_view symbol);
// The same for a list of answers: refused when one of them is beyond the largest float or when the
// largest of them falls below the normal floats; smaller entries beside a representable largest one
// keep whatever the float range leaves of them, as they would in any float answer.
py::PyResult unscaled_answers(const py::Value& values, int k, std::string_view symbol);

}  // namespace qv::la::eigen_scaling
