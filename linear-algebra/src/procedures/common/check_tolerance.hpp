// The one tolerance of the checks.
#pragma once

#include "engine/outcome.hpp"

namespace qv::la {

// The largest residual with which the engine shows a result. A check's measures that stand in for
// the residual (a value judged to this share of itself, the orthogonality of computed vectors) hold
// the answer to the same bound, so that no measure passes what the engine would withhold.
inline constexpr double kCheckTolerance = engine::kResidualTolerance;

}  // namespace qv::la
