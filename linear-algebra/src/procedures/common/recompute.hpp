// Verifications that recompute: a check whose only independent reference is the compute itself
// runs it again on the inputs as the check sees them (floats, not the compute's exact copies) and
// measures each named output of the claim against the rerun.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "procedures/common/capability.hpp"
#include "procedures/common/check.hpp"
#include "py/value.hpp"

namespace qv::la {

// inputs[symbol], the runtime's Key error when it is missing.
py::PyResult la_input(const py::Value& inputs, std::string_view symbol);

// The residual maximum (la_max_residual) of la_measure_residual_against(claimed[key],
// reference[key]) over `keys`, in order, so that each output is measured against its own size; a
// missing key fails with its Key error.
py::PyResult la_deviation_by_keys(const py::Value& claimed, const py::Value& reference,
                                  std::span<const std::string_view> keys);

// The verification that calls `compute` with inputs[symbol] for each of `symbols`, in order, and
// measures `keys` of the claim against its result; an error of the rerun is the verification's.
Verification la_recompute_verification(ComputeFn compute, std::initializer_list<std::string_view> symbols,
                                       std::initializer_list<std::string_view> keys);

}  // namespace qv::la
