// The prefix figures of word inputs: the followed answer re-solved with the first 1, 2, ... letters
// of a word, as a curve over the prefix length for one word input, or as a cell map over pairs of
// prefixes for two.
#pragma once

#include <optional>

#include "figures/budget.hpp"
#include "figures/context.hpp"
#include "figures/svg.hpp"

namespace qv::figures {

// At most this many prefix lengths on a curve, and per axis of a grid.
inline constexpr std::size_t kPrefixCurvePositionsMax = 40;
inline constexpr std::size_t kPrefixGridPositionsMax = 10;

// The curve or the grid of the first one or two word inputs; none without a word input, or when
// too few prefixes answered or the answer does not change with them.
std::optional<FigureContent> figures_prefix_figure(FigureBudget& budget, const FigureContext& context);

}  // namespace qv::figures
