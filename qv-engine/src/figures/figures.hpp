// The entry point of the figure library: the SVG figures of one answer. The figures are not built
// yet: until they are, every answer has none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/outcome.hpp"
#include "pack/pack.hpp"

namespace qv::figures {

// One SVG figure of an answer; svg is the whole document.
struct Figure {
  std::string slug;
  std::string title;
  std::string svg;
  std::string caption;
};

// A solve the caller has already done for the same request: its outcome and the work steps it took
// on the solving thread's counter, so the figures need not solve it again and can size their work
// from its real cost.
struct CachedOutcome {
  engine::Outcome outcome;
  std::uint64_t solve_steps = 0;
};

// The figures of the capability `key` for these inputs and target, in their display order. The
// work budget (default 400, clamped to 1..400) and the time limit in milliseconds bound the
// re-solves that sample a figure. A cached outcome is used only when it is SOLVED; otherwise the
// capability is solved first, and an unsolved request has no figures. For now always empty.
std::vector<Figure> figures_for_answer(const pack::Pack& pack, std::string_view key,
                                       std::span<const engine::NamedInput> inputs,
                                       const std::optional<std::string>& target, std::optional<std::uint64_t> budget,
                                       std::optional<double> time_limit_ms, const CachedOutcome* cached);

}  // namespace qv::figures
