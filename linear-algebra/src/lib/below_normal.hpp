// Withheld answers below the normal floats, judged again on the same problem scaled up by a power
// of two: a subnormal answer holds too few digits to meet its check, the scaled problem's answers
// hold them all.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "pack/native.hpp"

namespace qv::la {

// Solves the same capability afresh for other inputs: its compute, check and exact route.
using Resolve = std::function<pack::NativeResult(const pack::InputMap&)>;

// The withheld `answer` shown where the problem with the matrix input `matrix` scaled up from its
// entries as read by 2^t and 2^(t+1) (t putting its largest entry near 1) is answered by `resolve`
// and passes its check. A number of the answer is shown as claimed where it lies within one
// subnormal spacing (its own half spacing and as much again) of the scaled problem's confirmed
// number scaled back by the power that number scales with (la_below_normal_claim_confirmed), else
// that confirmed number scaled back in its place. Nothing where the answer holds no subnormal, the
// input is no matrix or all zeros, either scaled problem is withheld, or a number's scale tells no
// power.
std::optional<pack::NativeResult> la_confirmed_below_normal(std::string_view matrix, const pack::InputMap& inputs,
                                                            const pack::NativeResult& answer, const Resolve& resolve);

// Whether the number c claimed for the matrix is r1, the confirmed answer for the matrix times
// 2^t, scaled back: r2, the answer for the matrix times 2^(t+1), tells the power (0, 1 or 2) of the
// scale with which the number scales, and c there must lie within kCheckTolerance of r1 and one
// subnormal spacing scaled alike.
bool la_below_normal_claim_confirmed(double c, double r1, double r2, int t);

}  // namespace qv::la
