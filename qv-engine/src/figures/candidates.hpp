// The input numbers whose variation changes the answer: built from the request's inputs (a
// number or integer input, a vector entry, a matrix entry, a whole number inside a text), probed
// with a few cheap solves to see whether and on what scale the answer responds, and ranked.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "figures/budget.hpp"
#include "figures/context.hpp"
#include "figures/sweep.hpp"

namespace qv::figures {

// At most this many candidates are built and ranked.
inline constexpr std::size_t kCandidatesMax = 10;

// A number and the unit text after it: "3.5 kg" gives (3.5, "kg"), "\u22122e3" (-2000, ""); the
// unit may not begin with "(", "*", "+", "-", "/" or "^". "4 * x", "1.2.3" and "e5" give none.
std::optional<std::pair<double, std::string>> figures_read_number_with_unit(std::string_view text);

// False only when the candidate's input has type "number" or "vector" and its current value is a
// whole number whose decimal text names one of the graph's nodes (a node is not a quantity).
bool figures_keep_sweep_spec(std::span<const std::string> node_names, std::span<const FigureInput> inputs,
                             const SweepSpec& candidate);

// The candidates as built from the named inputs, before probing (scalars, then up to 8 vector or
// text entries, or matrix entries only when nothing else qualifies; at most 10).
std::vector<SweepSpec> figures_build_sweep_candidates(const FigureContext& context);

// The ranked candidates of an answer, best first, probed through the budget.
std::vector<SweepSpec> figures_sweep_candidates(FigureBudget& budget, const FigureContext& context);

}  // namespace qv::figures
