// The sampling state of one figures call: a sample limit, a total of runtime steps scaled from the
// cost of the first solve, a step allowance per further solve enforced through the thread's work
// limit, and 250 ms of wall-clock time from the start. Every figure solve runs through
// figures_solve_with_work_limit, the only writer of the thread's work limit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/outcome.hpp"
#include "pack/pack.hpp"

namespace qv::figures {

// A monotonic clock reading in nanoseconds. The budget reads time only through one of these, so
// tests can hand in a clock they move by hand.
using FigureClock = std::function<std::int64_t()>;

// The steady clock of the process.
std::int64_t figures_steady_now();

inline constexpr std::uint64_t kSampleLimitMax = 400;
inline constexpr std::uint64_t kFirstStepsMin = 2000;
inline constexpr std::uint64_t kTimeLimitMicros = 250'000;
// With a time factor and a first solve of at least this many steps the sample cap is 400
// whatever the sample limit.
inline constexpr std::uint64_t kLargeFirstSteps = 20000;

// Counters only grow; the first-solve fields are set once, by the first solve or from a cached
// answer. The pack, key and target are what every figure solve passes on unchanged.
struct FigureBudget {
  FigureBudget(const pack::Pack& pack, std::string_view key, const std::optional<std::string>& target,
               std::optional<std::uint64_t> sample_limit, std::optional<double> time_factor,
               FigureClock clock = &figures_steady_now);

  // The cost of a cached SOLVED answer stands for the first solve: no first solve is run.
  void take_cached_first_solve(std::uint64_t steps);

  std::optional<double> time_factor;
  bool first_solve_done = false;
  std::uint64_t first_steps = 0;
  FigureClock clock;
  std::int64_t start_ns = 0;
  const pack::Pack& pack;
  std::string key;
  std::optional<std::string> target;
  std::uint64_t samples_taken = 0;
  std::uint64_t sample_limit = kSampleLimitMax;
  std::uint64_t limited_steps = 0;
  std::uint64_t limited_solves = 0;
  std::uint64_t steps_used = 0;
  bool last_limit_hit = false;

  // 400 with a time factor once the first solve is known to cost at least 20000 steps; else the
  // sample limit.
  std::uint64_t sample_cap() const;
  // With a time factor: min(450 / factor, 400) first solves; else 1.5 first solves per sample.
  std::uint64_t total_steps() const;
  std::uint64_t remaining_steps() const;
  // Microseconds since the start; a reading before the start counts as none.
  std::uint64_t elapsed_micros() const;
  // A solve may start: samples below the cap, steps below the total once the first solve is
  // known, and less than 250 ms gone.
  bool admits() const;
};

// The outcome of solving the budget's capability with these inputs, when the solve was admitted,
// stayed within its step allowance and SOLVED; nothing otherwise. Every admitted solve counts as a
// sample and its steps are charged. The first solve runs unlimited and measures the cost that
// scales the rest; after each limited solve the thread's work limit is unlimited again and its
// limit-hit flag clear. last_limit_hit tells a too slow sample from one without an answer.
std::optional<engine::Outcome> figures_solve_with_work_limit(FigureBudget& budget,
                                                             std::span<const engine::NamedInput> inputs);

// How many further solves the budget is expected to allow, by samples, steps and time.
std::uint64_t figures_samples_left(const FigureBudget& budget);

}  // namespace qv::figures
