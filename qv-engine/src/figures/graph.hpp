// The graph figure: the nodes and edges of a network given as an "edges" input, or of node pairs
// the answer computed, with nodes on a circle or at the coordinates of a matrix input; nodes the
// answer names are filled, nodes the other inputs name are ringed. It needs no further solve.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/context.hpp"
#include "figures/svg.hpp"

namespace qv::figures {

// The limits of a drawable graph: edges and nodes, the elements read from one answer value of
// pairs, the items of an answer list that can name nodes, and the edges whose weights are written.
inline constexpr std::size_t kGraphEdgesMax = 60;
inline constexpr std::size_t kGraphNodesMax = 32;
inline constexpr std::size_t kGraphListItemsMax = 64;
inline constexpr std::size_t kGraphWeightLabelsMax = 30;

// The pieces of a text between commas, semicolons and blanks, each trimmed of Unicode white space,
// empty pieces dropped.
std::vector<std::string> figures_node_tokens(std::string_view text);

std::optional<FigureContent> figures_graph(const FigureContext& context);

}  // namespace qv::figures
