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
// the compute's method fails (nullptr for the others). `scales_with` names the matrix input whose
// scale the answers follow (a norm, an eigenvalue or a singular value by 2^t where the matrix is
// scaled by 2^t) for the capabilities whose withheld answers holding subnormals are judged again on
// that matrix scaled up (la_confirmed_below_normal); it is empty for the others.
struct DispatchRow {
  std::string_view key;
  std::span<const std::string_view> inputs;
  ComputeFn compute;
  CheckFn check;
  ExactRouteFn exact_route = nullptr;
  std::string_view scales_with = {};
};

// The rows in key order; keys are unique.
std::span<const DispatchRow> la_dispatch_table();

// Exact key match (no trimming, no case folding). No row, or a declared input missing from the
// map: NotHandled, and no compute runs. Otherwise the declared inputs become fresh Values in row
// order, the compute runs once and the row's check's answer is returned as it is, or the row's
// exact route's answer where it gives one. When every declared input is finite, the compute's
// result passes la_answer_in_range first, so an overflow is refused with its size. Keeps no state.
// A withheld answer of a row that names `scales_with` is judged again on that input scaled up
// (la_confirmed_below_normal).
pack::NativeResult la_dispatch(std::string_view key, const pack::InputMap& inputs);

}  // namespace qv::la
