// Roots in the complex plane: complex answers (eigenvalues written as {"re", "im"}) as points of
// the plane with equal scales, and, when an input can be swept, the path of each root as that
// input runs over its range.
#pragma once

#include <optional>

#include "figures/budget.hpp"
#include "figures/context.hpp"
#include "figures/svg.hpp"
#include "figures/sweep.hpp"

namespace qv::figures {

std::optional<FigureContent> figures_complex_roots(FigureBudget& budget, const FigureContext& context,
                                                   const SweepSpec* candidate);

}  // namespace qv::figures
