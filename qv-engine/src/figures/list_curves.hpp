// List-valued answers drawn: against a strictly increasing list of the same length (weights
// against nodes), or entry by entry with up to two similar lists, as bars up to 40 entries and as
// a series plot beyond.
#pragma once

#include <optional>

#include "figures/context.hpp"
#include "figures/svg.hpp"

namespace qv::figures {

std::optional<FigureContent> figures_list_curves(const FigureContext& context);

}  // namespace qv::figures
