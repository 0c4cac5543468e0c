// The orderings of swept inputs (by score, best first) and of samples (by input value): stable,
// one key, NaN keys last.
#include "figures/order.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace qv::figures {
namespace order_test {
namespace {

TEST(FiguresOrder, ScoresDescendingStable) {
  std::vector<std::pair<double, std::string>> none;
  figures_sort_by_score(none);
  EXPECT_TRUE(none.empty());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::pair<double, std::string>> scored{{0.5, "p"}, {2, "q"}, {nan, "n1"}, {0.5, "r"}, {1, "s"}, {nan, "n2"}};
  figures_sort_by_score(scored);
  std::string order;
  for (const auto& [score, name] : scored) order += name + " ";
  EXPECT_EQ(order, "q s p r n1 n2 ");
}

TEST(FiguresOrder, ValuesAscendingStable) {
  struct Sample {
    double x;
    int added;
  };
  std::vector<Sample> samples{{3, 0}, {-1, 1}, {3, 2}, {0, 3}, {-0.0, 4}};
  figures_sort_by_value(samples, [](const Sample& s) { return s.x; });
  std::vector<int> order;
  for (const Sample& s : samples) order.push_back(s.added);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 4, 0, 2}));
}

}  // namespace
}  // namespace order_test
}  // namespace qv::figures
