// The letter-shift chart: for a text input and a text answer of as many letters, how far along the
// alphabet each letter moved (A to Z, wrapping round). It needs no solve.
#pragma once

#include <optional>

#include "figures/context.hpp"
#include "figures/svg.hpp"

namespace qv::figures {

// The most letter positions the chart shows.
inline constexpr std::size_t kLetterShiftPositionsMax = 40;

std::optional<FigureContent> figures_letter_shift(const FigureContext& context);

}  // namespace qv::figures
