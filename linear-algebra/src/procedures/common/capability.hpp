// The shape of a capability: its compute takes one Value per declared input, in the pack's order,
// and returns a dict of its outputs or the refusal; its check turns that result into the engine's
// answer (outputs and residual) by the shared check protocol.
#pragma once

#include <optional>
#include <span>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

using ComputeFn = py::PyResult (*)(std::span<const py::Value> inputs);
using CheckFn = pack::NativeResult (*)(py::PyResult computed, const pack::InputMap& inputs);
// A second route, asked after the check with the check's answer: its own answer (checked) where it
// takes over from the first, nothing where the first stands.
using ExactRouteFn = std::optional<pack::NativeResult> (*)(const pack::NativeResult& first,
                                                           const pack::InputMap& inputs);

}  // namespace qv::la
