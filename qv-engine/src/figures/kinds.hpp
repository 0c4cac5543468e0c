// Every figure kind as the answer's sequence calls it, in one place. Each returns nothing when it
// has nothing to draw; none fails. The kinds that sample take the call's budget by reference.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "figures/admissible.hpp"
#include "figures/budget.hpp"
#include "figures/context.hpp"
#include "figures/list_curves.hpp"
#include "figures/plane.hpp"
#include "figures/roots.hpp"
#include "figures/svg.hpp"
#include "figures/sweep.hpp"
#include "figures/values.hpp"

namespace qv::figures {

// The kinds of answers this model never reaches but the library serves: choices and booleans,
// truth values, genotypes, graphs, letters, word prefixes and two swept inputs at once.
std::optional<FigureContent> figures_choice_chart(FigureBudget& budget, const FigureContext& context);
std::optional<FigureContent> figures_truth_table(FigureBudget& budget, const FigureContext& context);
std::vector<FigureContent> figures_genotype_charts(FigureBudget& budget, const FigureContext& context);
std::optional<FigureContent> figures_graph(const FigureContext& context);
std::optional<FigureContent> figures_letter_shift(const FigureContext& context);
std::optional<FigureContent> figures_two_input_map(FigureBudget& budget, const FigureContext& context,
                                                   const SweepSpec& first, const SweepSpec& second);
std::optional<FigureContent> figures_prefix_figure(FigureBudget& budget, const FigureContext& context);

}  // namespace qv::figures
