// The figure sampler's budget: admission, the limited solve and the estimate of samples left.
#include "figures/budget.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/solve.hpp"
#include "py/work.hpp"

namespace qv::figures {
namespace {

// Meters the repeated solves of one figure against three limits at once: a sample count, a step
// total scaled from the first solve's cost, and elapsed time. figures_solve_with_work_limit asks
// admits, runs the engine and charges the counters, which later admissions and
// figures_samples_left then read. The first solve, or take_cached_first_solve in its place, has to
// come before the step total means anything.
constexpr std::uint64_t kUnlimited = UINT64_MAX;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > kUnlimited - b ? kUnlimited : a + b; }

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kUnlimited / a) return kUnlimited;
  return a * b;
}

// A double to unsigned 64 bits: negative or NaN is 0, at or beyond 2^64 the largest value.
std::uint64_t to_u64_saturating(double x) {
  // Written as a negation so that NaN, which fails every ordered comparison, also ends here;
  // casting it would be undefined.
  if (!(x > 0.0)) return 0;
  if (x >= 18446744073709551616.0) return kUnlimited;
  return static_cast<std::uint64_t>(x);
}

}  // namespace

std::int64_t figures_steady_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

FigureBudget::FigureBudget(const pack::Pack& pack_, std::string_view key_, const std::optional<std::string>& target_,
                           std::optional<std::uint64_t> sample_limit_, std::optional<double> time_factor_,
                           FigureClock clock_)
    : clock(std::move(clock_)), pack(pack_), key(key_), target(target_) {
  // A zero, negative or non-finite factor stays unset, so total_steps can divide by it freely.
  if (time_factor_ && std::isfinite(*time_factor_) && *time_factor_ > 0.0) time_factor = time_factor_;
  if (sample_limit_) sample_limit = std::clamp<std::uint64_t>(*sample_limit_, 1, kSampleLimitMax);
  if (!clock) clock = &figures_steady_now;
  start_ns = clock();
}

void FigureBudget::take_cached_first_solve(std::uint64_t steps) {
  first_solve_done = true;
  // Unlike a first solve that is run, a cached one leaves steps_used and samples_taken untouched.
  first_steps = std::max(steps, kFirstStepsMin);
}

std::uint64_t FigureBudget::sample_cap() const {
  if (time_factor && first_solve_done && first_steps >= kLargeFirstSteps) return kSampleLimitMax;
  return sample_limit;
}

std::uint64_t FigureBudget::total_steps() const {
  // A factor of 3 gives 150 first solves; a factor of 1 would give 450 and is held at 400.
  if (time_factor)
    return to_u64_saturating(std::min(450.0 / *time_factor, 400.0) * static_cast<double>(first_steps));
  // For 2000 first steps and 400 samples this is 3 * 2000 * 400 / 2 = 1,200,000 steps.
  return saturating_mul(saturating_mul(3, first_steps), sample_limit) / 2;
}

std::uint64_t FigureBudget::remaining_steps() const {
  const std::uint64_t total = total_steps();
  return steps_used >= total ? 0 : total - steps_used;
}

std::uint64_t FigureBudget::elapsed_micros() const {
  const std::int64_t now = clock();
  if (now <= start_ns) return 0;
  return static_cast<std::uint64_t>(now - start_ns) / 1000;
}

bool FigureBudget::admits() const {
  if (samples_taken >= sample_cap()) return false;
  // Before the first solve the total is still 0, so testing it then would refuse every solve.
  if (first_solve_done && steps_used >= total_steps()) return false;
  return elapsed_micros() < kTimeLimitMicros;
}

std::optional<engine::Outcome> figures_solve_with_work_limit(FigureBudget& budget,
                                                             std::span<const engine::NamedInput> inputs) {
  budget.last_limit_hit = false;
  if (!budget.admits()) return std::nullopt;
  budget.samples_taken += 1;
  const std::uint64_t s0 = py::work_steps();
  engine::Outcome outcome;
  if (!budget.first_solve_done) {
    outcome = engine::engine_solve(budget.pack, budget.key, inputs, budget.target);
    const std::uint64_t d = py::work_steps() - s0;
    budget.first_steps = std::max(d, kFirstStepsMin);
    budget.steps_used = budget.first_steps;
    budget.first_solve_done = true;
  } else {
    // With 2000 first steps and 10 samples the total is 30,000, so a solve may take max(3000,
    // 3750) = 3750 steps, or what remains if less.
    std::uint64_t allowance =
        std::min(std::max(budget.first_steps + budget.first_steps / 2, budget.total_steps() / 8),
                 budget.remaining_steps());
    if (allowance == 0) allowance = 1;
    // The limit is a reading of the thread's running step counter, not a count from zero, hence s0
    // plus the allowance.
    py::set_work_limit(saturating_add(s0, allowance));
    py::clear_work_limit_hit();
    // Whatever the solve does, the limit is lifted again before anything else runs on this thread.
    struct Unlimit {
      ~Unlimit() { py::set_work_limit(kUnlimited); }
    } unlimit;
    outcome = engine::engine_solve(budget.pack, budget.key, inputs, budget.target);
    py::set_work_limit(kUnlimited);
    const std::uint64_t d = py::work_steps() - s0;
    budget.last_limit_hit = py::work_limit_hit();
    // A solve that was cut off is charged too, so slow samples use up the total.
    budget.steps_used = saturating_add(budget.steps_used, d);
    budget.limited_steps = saturating_add(budget.limited_steps, d);
    py::clear_work_limit_hit();
    budget.limited_solves += 1;
    if (budget.last_limit_hit) return std::nullopt;
  }
  if (outcome.outcome != engine::kSolved) return std::nullopt;
  return outcome;
}

std::uint64_t figures_samples_left(const FigureBudget& budget) {
  const std::uint64_t cap = budget.sample_cap();
  std::uint64_t left = budget.samples_taken > cap ? 0 : cap - budget.samples_taken;
  if (budget.first_solve_done) {
    std::uint64_t average = budget.first_steps;
    // Once limited solves exist, only they set the average: 30,000 steps over 10 solves make 3000
    // each, so 300,000 remaining steps allow 100 more.
    if (budget.limited_solves > 0) average = std::max<std::uint64_t>(budget.limited_steps / budget.limited_solves, 1);
    left = std::min(left, budget.remaining_steps() / average);
  }
  const std::uint64_t elapsed = budget.elapsed_micros();
  if (elapsed > kTimeLimitMicros - 1) return 0;
  if (budget.samples_taken == 0) return left;
  // 50,000 microseconds after 10 samples make 5000 each, so the other 200,000 allow 40; the floor
  // of 1 avoids dividing by zero.
  const std::uint64_t per_sample = std::max<std::uint64_t>(elapsed / budget.samples_taken, 1);
  return std::min(left, (kTimeLimitMicros - elapsed) / per_sample);
}

}  // namespace qv::figures
