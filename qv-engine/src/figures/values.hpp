// The figure kinds that draw an answer's own numbers with no re-solve: the values side by side
// (numbers of one unit), the named values of an object-valued answer, and the heat map of a
// matrix-valued answer; and the title of a figure of one computed quantity.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "figures/context.hpp"
#include "figures/svg.hpp"

namespace qv::figures {

// "The determinant ad - bc, as computed" for a label beginning with "the "; else "The computed "
// and the label in sentence case ("The computed rank of A"). The label is cut to 70 characters.
std::string figures_computed_title(std::string_view label);

// A bar chart of the largest group of numeric answer values sharing one unit (the first met of
// equal size), when it has at least `minimum` members; at most 12 are drawn and listed.
std::optional<FigureContent> figures_values_side_by_side(const FigureContext& context, std::size_t minimum);

// A bar chart of the numeric members of the first object-valued answer (not a complex number, at
// most 30 members) with at least `minimum` numeric members.
std::optional<FigureContent> figures_named_values(const FigureContext& context, std::size_t minimum);

// The cell map of the first matrix-valued answer of at least 2 x 2 entries whose symbol does not
// name edges.
std::optional<FigureContent> figures_matrix_heat_map(const FigureContext& context);

}  // namespace qv::figures
