// The kinds whose drawing lands separately: until each does, its answers simply have no such
// figure. Each definition here goes when the kind's own file defines it.
#include "figures/kinds.hpp"

namespace qv::figures {

std::optional<FigureContent> figures_two_input_map(FigureBudget&, const FigureContext&, const SweepSpec&,
                                                   const SweepSpec&) {
  return std::nullopt;
}

}  // namespace qv::figures
