// The capability dispatcher: the model's native computation, which joins a capability key to its
// compute and check through one compiled-in table (one row per key).
#pragma once

#include <span>
#include <string_view>

#include "pack/native.hpp"
#include "procedures/common/capability.hpp"

namespace qv::la {

// One capability: its key, its declared input symbols in the pack's order (all required), its
// compute and the check that judges the compute's result; for a few, the exact route asked where
// the compute's method fails (nullptr for the others).
struct DispatchRow {
  std::string_view key;
  std::span<const std::string_view> inputs;
  ComputeFn compute;
  CheckFn check;
  ExactRouteFn exact_route = nullptr;
};

// The rows in key order; keys are unique.
std::span<const DispatchRow> la_dispatch_table();

// Exact key match (no trimming, no case folding). No row, or a declared input missing from the
// map: NotHandled, and no compute runs. Otherwise the declared inputs become fresh Values in row
// order, the compute runs once and the row's check's answer is returned as it is, or the row's
// exact route's answer where it gives one. When every
// declared input is finite, the compute's result passes la_answer_in_range first, so an overflow is
// refused with its size. Keeps no state. An eigen or singular value answer holding subnormals that
// its check withholds is judged again on A scaled up by a power of two from its entries' typed
// digits (la_below_normal_claim_confirmed), and where a number is not confirmed, the scaled
// problem's confirmed answer scaled back is shown in its place.
pack::NativeResult la_dispatch(std::string_view key, const pack::InputMap& inputs);

// Whether the number c claimed for A is r1, the confirmed answer for A 2^t, scaled back: r2, the
// answer for A 2^(t+1), tells the power (0, 1 or 2) of the scale with which the number scales, and
// c there must lie within 1e-9 of r1 and one subnormal spacing scaled alike.
bool la_below_normal_claim_confirmed(double c, double r1, double r2, int t);

}  // namespace qv::la
