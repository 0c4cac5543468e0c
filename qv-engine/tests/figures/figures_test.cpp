// The figure library's empty outcome: no figures, with or without a cached solve.
#include "figures/figures.hpp"

#include <gtest/gtest.h>

namespace qv::figures {
namespace figures_test {
namespace {

TEST(Figures, AnAnswerHasNoFiguresYet) {
  const pack::Pack pack;
  const engine::NamedInput inputs[] = {{"A", engine::InputValue(std::string("[[1, 2], [3, 4]]"))}};
  CachedOutcome cached;
  cached.outcome.outcome = std::string(engine::kSolved);
  cached.solve_steps = 2000;
  EXPECT_TRUE(
      figures_for_answer(pack, "determinant", inputs, std::nullopt, std::nullopt, std::nullopt, nullptr).empty());
  EXPECT_TRUE(figures_for_answer(pack, "determinant", inputs, std::string("det"), 12, 50.0, &cached).empty());
}

}  // namespace
}  // namespace figures_test
}  // namespace qv::figures
