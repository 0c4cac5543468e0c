// The entry point of the figure library: the SVG figures of one solved answer, at most four, drawn
// from re-solves of the capability under the figure budget (a sample limit, a step budget scaled
// from the first solve, and 250 ms of wall-clock time).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/outcome.hpp"
#include "figures/figure.hpp"
#include "pack/pack.hpp"

namespace qv::figures {

// A solve the caller has already done for the same request: its outcome and the work steps it took
// on the solving thread's counter, so the figures need not solve it again and can size their work
// from its real cost.
struct CachedOutcome {
  engine::Outcome outcome;
  std::uint64_t solve_steps = 0;
};

// The figures of the capability `key` for these inputs and target, in their display order. The
// sample limit (default 400, clamped to 1..400) and the time factor in milliseconds bound the
// re-solves that sample a figure. A cached outcome is used only when it is SOLVED; otherwise the
// capability is solved first, and an unsolved request has no figures.
std::vector<Figure> figures_for_answer(const pack::Pack& pack, std::string_view key,
                                       std::span<const engine::NamedInput> inputs,
                                       const std::optional<std::string>& target, std::optional<std::uint64_t> budget,
                                       std::optional<double> time_limit_ms, const CachedOutcome* cached);

// The same with the monotonic clock (nanoseconds) the budget reads, so tests can fix the time.
std::vector<Figure> figures_for_answer_with_clock(const pack::Pack& pack, std::string_view key,
                                                  std::span<const engine::NamedInput> inputs,
                                                  const std::optional<std::string>& target,
                                                  std::optional<std::uint64_t> budget,
                                                  std::optional<double> time_limit_ms, const CachedOutcome* cached,
                                                  std::function<std::int64_t()> clock);

}  // namespace qv::figures
