// The forward measure of a claimed answer against the exact one: each entry's miss relative to the
// exact entry itself, so that a fault of a millionth in any entry measures 1e-6 at every size and
// an answer rounded once from the exact one measures at most 2^-53.
#pragma once

#include <optional>
#include <span>

#include "exact/exact_reading.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

// How small an exact entry may get before its own size no longer scales its miss.
enum class EntryFloor {
  // An exact 0 wants exactly 0: any miss from it is no relative deviation at all.
  kNone,
  // The spacing of the subnormals, 2^-1022, which no rounded answer beats: a subnormal entry, or
  // one that should be 0, is held to it.
  kSmallestNormal,
  // An answer rounded once from the exact entry: a miss within half the subnormals' spacing,
  // 2^-1075, is none (a rounding below the normal floats may miss by that much), and beyond it the
  // miss counts against the entry itself, floored at the least subnormal, so that a subnormal entry
  // a millionth off measures a millionth, as a normal one does.
  kRoundedOnce,
};

// The largest |c - x| / max(|x|, floor) over the entries c claimed and x exact, 0 where every
// entry is met exactly; each quotient is rounded once. Nothing where the shapes differ, a miss is
// not a finite number, or (with no floor) a nonzero miss meets an exact 0.
std::optional<double> la_entrywise_deviation(std::span<const double> claimed, std::span<const double> exact,
                                             EntryFloor floor);
std::optional<double> la_entrywise_deviation(const ExactRows& claimed, const ExactRows& exact, EntryFloor floor);

// For a vector known up to its sign (a unit eigenvector): of the exact x and -x, the one the claim
// lies nearer.
std::optional<double> la_entrywise_deviation_up_to_sign(std::span<const double> claimed,
                                                        std::span<const double> exact, EntryFloor floor);

// The measure as a check's residual: `claimed` and `exact` (Lists of numbers, or of rows of them)
// read exactly, by their binary values; FAIL_RESIDUAL where either is not read or the measure gives
// nothing.
py::PyResult la_entrywise_residual(const py::Value& claimed, const py::Value& exact, EntryFloor floor);

}  // namespace qv::la
