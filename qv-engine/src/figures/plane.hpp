// The plane-vector figure: two-entry vectors of the inputs and the answer drawn from the origin
// with equal units across and up, or, for a two-column matrix input of 3 to 400 rows, its rows as
// points (coloured by an answer or input list, with further matrices as squares, two-entry input
// vectors as stars and the line w.x + b = 0). It never solves again.
#pragma once

#include <optional>

#include "figures/context.hpp"
#include "figures/svg.hpp"

namespace qv::figures {

std::optional<FigureContent> figures_plane_vectors(const FigureContext& context);

}  // namespace qv::figures
