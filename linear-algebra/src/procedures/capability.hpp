// The shape of a capability: its compute takes one Value per declared input, in the pack's order,
// and returns a dict of its outputs or the refusal; its check turns that result into the engine's
// answer (outputs and residual) by the shared check protocol.
#pragma once

#include <span>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

using ComputeFn = py::PyResult (*)(std::span<const py::Value> inputs);
using CheckFn = pack::NativeResult (*)(py::PyResult computed, const pack::InputMap& inputs);

}  // namespace qv::la
