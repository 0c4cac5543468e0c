// The figure sampler: the first solve measured unlimited, later solves within their allowance,
// the work limit lifted after each, the sample cap, the step total and the 250 ms clock.
#include "figures/budget.hpp"

#include <gtest/gtest.h>

#include "py/work.hpp"
#include "sample_pack.hpp"

namespace qv::figures {
namespace budget_test {
namespace {

using testing::sample_pack;

// A clock the test moves by hand, in nanoseconds.
struct ManualClock {
  std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(1'000'000'000);
  FigureClock clock() const {
    return [now = now] { return *now; };
  }
  void advance_micros(std::int64_t us) const { *now += us * 1000; }
};

std::vector<engine::NamedInput> count_inputs(std::string n) {
  return {{"k", engine::InputValue(std::string("2"))}, {"n", engine::InputValue(std::move(n))}};
}

TEST(FiguresBudget, FirstSolveIsUnlimitedAndAtLeast2000Steps) {
  ManualClock clock;
  FigureBudget budget(sample_pack(), "scaled_count", std::nullopt, std::nullopt, std::nullopt, clock.clock());
  const auto outcome = figures_solve_with_work_limit(budget, count_inputs("3"));
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(budget.first_solve_done);
  EXPECT_EQ(budget.first_steps, 2000u);
  EXPECT_EQ(budget.steps_used, 2000u);
  EXPECT_EQ(budget.samples_taken, 1u);
  EXPECT_EQ(budget.total_steps(), 2000u * 600u);
  EXPECT_EQ(py::work_limit(), UINT64_MAX);
}

TEST(FiguresBudget, SampleLimitClampedAndCachedFirstSolve) {
  FigureBudget none(sample_pack(), "scaled_count", std::nullopt, 0, std::nullopt);
  EXPECT_EQ(none.sample_limit, 1u);
  FigureBudget many(sample_pack(), "scaled_count", std::nullopt, 1000, std::nullopt);
  EXPECT_EQ(many.sample_limit, 400u);
  many.take_cached_first_solve(500);
  EXPECT_EQ(many.first_steps, 2000u);
  EXPECT_EQ(many.steps_used, 0u);
  EXPECT_EQ(many.samples_taken, 0u);
  EXPECT_EQ(figures_samples_left(many), 400u);
}

TEST(FiguresBudget, LimitedSolveHittingItsAllowanceIsDroppedAndTheLimitLifted) {
  ManualClock clock;
  FigureBudget budget(sample_pack(), "scaled_count", std::nullopt, std::nullopt, std::nullopt, clock.clock());
  budget.take_cached_first_solve(2000);
  // n = 20 costs 2001 steps: well within the allowance.
  EXPECT_TRUE(figures_solve_with_work_limit(budget, count_inputs("20")));
  EXPECT_FALSE(budget.last_limit_hit);
  // A refusal counts as a sample and its steps are charged.
  const std::uint64_t used = budget.steps_used;
  EXPECT_FALSE(figures_solve_with_work_limit(budget, count_inputs("21")));
  EXPECT_FALSE(budget.last_limit_hit);
  EXPECT_GT(budget.steps_used, used);
  EXPECT_EQ(budget.samples_taken, 2u);
  // n = 2000 costs 200001 steps, past the allowance of max(1.5 first solves, total / 8) = 150000.
  EXPECT_FALSE(figures_solve_with_work_limit(budget, count_inputs("2000")));
  EXPECT_TRUE(budget.last_limit_hit);
  EXPECT_EQ(py::work_limit(), UINT64_MAX);
  EXPECT_FALSE(py::work_limit_hit());
  EXPECT_EQ(budget.limited_solves, 3u);
}

TEST(FiguresBudget, AnAllowanceOfNothingIsStillOneStep) {
  FigureBudget budget(sample_pack(), "scaled_count", std::nullopt, 1, std::nullopt);
  budget.take_cached_first_solve(2000);
  budget.steps_used = budget.total_steps() - 0;  // nothing remains, so admission refuses
  EXPECT_FALSE(figures_solve_with_work_limit(budget, count_inputs("1")));
  EXPECT_EQ(budget.samples_taken, 0u);
  budget.steps_used = budget.total_steps() - 1;  // one step remains: the solve needs more
  EXPECT_FALSE(figures_solve_with_work_limit(budget, count_inputs("1")));
  EXPECT_TRUE(budget.last_limit_hit);
}

TEST(FiguresBudget, TheClockEndsSampling) {
  ManualClock clock;
  FigureBudget budget(sample_pack(), "scaled_count", std::nullopt, std::nullopt, std::nullopt, clock.clock());
  budget.take_cached_first_solve(2000);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(figures_solve_with_work_limit(budget, count_inputs("1")));
  clock.advance_micros(100'000);
  EXPECT_LE(figures_samples_left(budget), 15u);
  EXPECT_EQ(figures_samples_left(budget), 15u);
  clock.advance_micros(150'000);
  EXPECT_FALSE(budget.admits());
  EXPECT_EQ(figures_samples_left(budget), 0u);
  EXPECT_FALSE(figures_solve_with_work_limit(budget, count_inputs("1")));
  EXPECT_EQ(budget.samples_taken, 10u);
  // A clock that runs backwards counts as no time gone.
  *clock.now -= 1'000'000'000;
  EXPECT_EQ(budget.elapsed_micros(), 0u);
}

TEST(FiguresBudget, TimeFactorScalesTheTotalAndTheCap) {
  FigureBudget budget(sample_pack(), "scaled_count", std::nullopt, 10, 4.5);
  budget.take_cached_first_solve(30000);
  EXPECT_EQ(budget.total_steps(), 100u * 30000u);
  EXPECT_EQ(budget.sample_cap(), 400u);
  FigureBudget small(sample_pack(), "scaled_count", std::nullopt, 10, 0.5);
  small.take_cached_first_solve(2000);
  EXPECT_EQ(small.total_steps(), 400u * 2000u);
  EXPECT_EQ(small.sample_cap(), 10u);
}

}  // namespace
}  // namespace budget_test
}  // namespace qv::figures
