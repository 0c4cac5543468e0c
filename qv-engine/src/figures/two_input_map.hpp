// The two-input map: the short text answer (a classification, yes or no) over a grid of two swept
// inputs around the user's own values, each cell coloured by its text, blank where no answer came,
// the user's point ringed.
#pragma once

#include <optional>

#include "figures/budget.hpp"
#include "figures/context.hpp"
#include "figures/svg.hpp"
#include "figures/sweep.hpp"

namespace qv::figures {

// A grid side of at most 11 (121 cells) and at least 5; at most 4 distinct texts are told apart.
inline constexpr std::size_t kTwoInputGridSideMin = 5;
inline constexpr std::size_t kTwoInputCellsMax = 121;
inline constexpr std::size_t kTwoInputTextsMax = 4;

// The map of the first sweep's label output over the first (horizontal) and second (vertical)
// swept inputs; none when the budget allows no 5 x 5 grid, a fifth text appears, or fewer than 8
// cells with at least 2 texts answered.
std::optional<FigureContent> figures_two_input_map(FigureBudget& budget, const FigureContext& context,
                                                   const SweepSpec& first, const SweepSpec& second);

}  // namespace qv::figures
