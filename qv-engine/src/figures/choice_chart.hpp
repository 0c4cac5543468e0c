// The choice chart: the followed answer quantity re-solved for every choice of a choice or boolean
// input, every other input as entered, the user's own choice highlighted.
#pragma once

#include <optional>

#include "figures/budget.hpp"
#include "figures/context.hpp"
#include "figures/svg.hpp"

namespace qv::figures {

// The most choices a chart shows.
inline constexpr std::size_t kChoiceChartMax = 12;

// The chart of the first choice or boolean input of 2 to 12 choices that the budget can pay for and
// whose values are not all equal; none otherwise, or without a tracked quantity.
std::optional<FigureContent> figures_choice_chart(FigureBudget& budget, const FigureContext& context);

}  // namespace qv::figures
