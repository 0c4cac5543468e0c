// Axis ticks on linear and logarithmic scales, and the mapping to document coordinates.
#include "figures/axes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "figures/labels.hpp"

namespace qv::figures {
namespace axes_test {
namespace {

TEST(FiguresAxes, TickTable) {
  struct Case {
    const char* name;
    double lo;
    double hi;
    bool log;
    std::vector<double> ticks;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"unit range", 0, 1, false, {0, 0.2, 0.4, 0.6000000000000001, 0.8, 1}},
      {"symmetric", -1, 1, false, {-1, -0.5, 0, 0.5, 1}},
      {"step one", 0, 7, false, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"empty range", 3, 3, false, {3}},
      {"reversed range", 5, 2, false, {5}},
      {"NaN range", nan, 1, false, {nan}},
      {"accumulated drift", 1, 2, false, {1, 1.2, 1.4, 1.5999999999999999, 1.7999999999999998, 1.9999999999999998}},
      {"negative zero start", -3.7, 12.2, false, {0, 5, 10}},
      {"decades", 0.5, 2000, true, {1, 10, 100, 1000}},
      {"no decade inside", 2, 8, true, {4}},
      {"thirteen decades", 1e-6, 1e6, true, {1e-6, 1e-3, 1, 1e3, 1e6}},
      {"twelve decades", 1, 1e11, true, {1, 100, 1e4, 1e6, 1e8, 1e10}},
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = figures_axis_ticks(AxisScale{c.lo, c.hi, 96, 504, c.log});
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.name;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      if (std::isnan(c.ticks[i]))
        EXPECT_TRUE(std::isnan(ticks[i])) << c.name;
      else
        EXPECT_EQ(ticks[i], c.ticks[i]) << c.name << " tick " << i;
    }
  }
  // The first tick of -3.7 .. 12.2 is a positive zero, so its label reads "0".
  EXPECT_FALSE(std::signbit(figures_axis_ticks(AxisScale{-3.7, 12.2, 96, 504, false})[0]));
  // The drifted ticks of 1 .. 2 read as round labels.
  std::vector<std::string> labels;
  for (double t : figures_axis_ticks(AxisScale{1, 2, 96, 504, false})) labels.push_back(figures_number(t));
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "1.2", "1.4", "1.6", "1.8", "2"}));
}

// A converged root's samples a few units in the last place apart: the step is below half a unit in
// the last place, so the ticks stop where the step no longer moves them, and the range is flat.
TEST(FiguresAxes, ARangeOfRoundingAloneIsFlat) {
  const double root = -1.4142135623730951;
  const double hi = std::nextafter(std::nextafter(root, 0.0), 0.0);
  EXPECT_EQ(figures_axis_ticks(AxisScale{root, hi, 96, 504, false}).size(), 1u);
  EXPECT_TRUE(figures_range_is_flat(root, hi));
  EXPECT_TRUE(figures_range_is_flat(1e15, 1e15 + 0.5));
  EXPECT_TRUE(figures_range_is_flat(3, 3));
  EXPECT_FALSE(figures_range_is_flat(1e15, 1e15 + 1e4));
  EXPECT_FALSE(figures_range_is_flat(0, 1e-300));
}

// Decades below 1e-308 are subnormal powers of ten, not the reciprocal of an infinite 10^320:
// every tick of a logarithmic axis reaching down to 1e-320 is a positive number at a finite place.
// A linear step among the subnormals is the float nearest the nice one.
TEST(FiguresAxes, TicksAmongTheSubnormals) {
  const AxisScale log_axis = figures_vertical_axis(1e-320, 1, true);
  const std::vector<double> decades = figures_axis_ticks(log_axis);
  ASSERT_EQ(decades.size(), 6u);
  EXPECT_EQ(decades[0], 1e-320);
  for (double t : decades) {
    EXPECT_GT(t, 0.0);
    EXPECT_TRUE(std::isfinite(figures_axis_map(log_axis, t))) << t;
  }
  EXPECT_EQ(figures_axis_ticks(AxisScale{1e-323, 2e-321, 96, 504, true}), (std::vector<double>{1e-323, 1e-322, 1e-321}));
  const std::vector<double> linear = figures_axis_ticks(AxisScale{0, 1e-320, 96, 504, false});
  ASSERT_GE(linear.size(), 2u);
  EXPECT_EQ(linear[1], 2e-321);
}

// Near 1e17 the floats are 16 apart and the round step of 100 has no multiple there but every
// fourth: the ticks are the step's exact multiples, counted from the mark when it lies on the axis,
// each at its distance from the low end and named as the whole number it is. Where the floats
// hold every multiple (1e16, 2 apart) or the axis is not so far out, the usual ticks stay.
TEST(FiguresAxes, WholeTicksPastTwoToTheFiftyThree) {
  const struct {
    const char* name;
    double lo;
    double hi;
    double mark;
    std::vector<std::pair<double, std::string>> ticks;  // none: figures_axis_ticks is kept
  } cases[] = {
      {"1e17", 1e17 - 352, 1e17 + 352, NAN,
       {{52, "99999999999999700"}, {152, "99999999999999800"}, {252, "99999999999999900"},
        {352, "100000000000000000"}, {452, "100000000000000100"}, {552, "100000000000000200"},
        {652, "100000000000000300"}}},
      {"from the mark", 1e17 - 352, 1e17 + 352, 1e17 + 16,
       {{68, "99999999999999716"}, {168, "99999999999999816"}, {268, "99999999999999916"},
        {368, "100000000000000016"}, {468, "100000000000000116"}, {568, "100000000000000216"},
        {668, "100000000000000316"}}},
      {"a mark off the axis", 1e17 - 352, 1e17 + 352, 2e17,
       {{52, "99999999999999700"}, {152, "99999999999999800"}, {252, "99999999999999900"},
        {352, "100000000000000000"}, {452, "100000000000000100"}, {552, "100000000000000200"},
        {652, "100000000000000300"}}},
      {"below zero", -1e17 - 352, -1e17 + 352, NAN,
       {{52, "-100000000000000300"}, {152, "-100000000000000200"}, {252, "-100000000000000100"},
        {352, "-100000000000000000"}, {452, "-99999999999999900"}, {552, "-99999999999999800"},
        {652, "-99999999999999700"}}},
      {"1e16, every multiple held", 1e16 - 360, 1e16 + 360, NAN, {}},
      {"a wide range", 1e17, 3e17, NAN, {}},
      {"across zero", -1e17, 1e17, NAN, {}},
      {"near 1", 0.5, 1.5, NAN, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxisScale scale = figures_horizontal_axis(c.lo, c.hi);
    scale.mark = c.mark;
    const std::optional<std::vector<WholeTick>> ticks = figures_whole_ticks(scale);
    if (c.ticks.empty()) {
      EXPECT_FALSE(ticks.has_value());
      continue;
    }
    ASSERT_TRUE(ticks.has_value());
    ASSERT_EQ(ticks->size(), c.ticks.size());
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
      EXPECT_EQ((*ticks)[i].offset, c.ticks[i].first) << i;
      EXPECT_EQ((*ticks)[i].label, c.ticks[i].second) << i;
    }
  }
}

TEST(FiguresAxes, AtMostTwelveTicks) {
  for (double hi : {1.0, 7.0, 7.49, 1e300, 123456.0})
    EXPECT_LE(figures_axis_ticks(AxisScale{0, hi, 96, 504, false}).size(), 12u) << hi;
  EXPECT_LE(figures_axis_ticks(AxisScale{0, 1e308, 96, 504, true}).size(), 12u);
  EXPECT_LE(figures_axis_ticks(AxisScale{-1, 1e308, 96, 504, true}).size(), 12u);
}

TEST(FiguresAxes, Mapping) {
  EXPECT_EQ(figures_axis_map(figures_horizontal_axis(0, 2), 1), 300.0);
  EXPECT_EQ(figures_axis_map(figures_vertical_axis(0, 1), 1), 44.0);
  EXPECT_EQ(figures_axis_map(figures_vertical_axis(0, 1), 0), 278.0);
  EXPECT_EQ(figures_axis_map(figures_horizontal_axis(1, 100, true), 10), 300.0);
  EXPECT_FALSE(std::isfinite(figures_axis_map(figures_horizontal_axis(1, 100, true), 0)));
  EXPECT_EQ(figures_axis_map(figures_horizontal_axis(0, 1), 2), 912.0);
}

TEST(FiguresAxes, EndsAtTheTopOfTheFloatRange) {
  constexpr double kMax = std::numeric_limits<double>::max();
  // A margin of 6% beyond 1.7e308 passes the largest float: the end is the largest float itself.
  const auto [lo, hi] = figures_add_margin(0.0, 1.7e308, 0.06);
  EXPECT_EQ(hi, kMax);
  EXPECT_EQ(lo, -0.06 * 1.7e308);
  // A range wider than the largest float takes its margin from the halves.
  const auto [wide_lo, wide_hi] = figures_add_margin(-1.7e308, 1.7e308, 0.06);
  EXPECT_EQ(wide_lo, -kMax);
  EXPECT_EQ(wide_hi, kMax);
  // Ordinary ranges keep the plain arithmetic.
  EXPECT_EQ(figures_add_margin(0.0, 2.0, 0.06), (std::pair{-0.12, 2.12}));

  const AxisScale scale = figures_vertical_axis(-kMax, kMax);
  EXPECT_EQ(figures_axis_map(scale, 0.0), 161.0);
  EXPECT_EQ(figures_axis_map(scale, kMax), 44.0);
  const std::vector<double> ticks = figures_axis_ticks(scale);
  EXPECT_GE(ticks.size(), 3u);
  for (double t : ticks) {
    EXPECT_TRUE(std::isfinite(t)) << t;
    EXPECT_TRUE(std::isfinite(figures_axis_map(scale, t))) << t;
  }
}

}  // namespace
}  // namespace axes_test
}  // namespace qv::figures
