// Swept inputs: ranges, sample values, the coarse-to-fine order, samples written back and labels.
#include "figures/sweep.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ranges>

namespace qv::figures {
namespace sweep_test {
namespace {

// Pins down how a number is swept for a figure: the range around its current value, the sample
// values in it, the order they are visited in, the input a sample is written back as, and the
// label. Each test starts from a spec for the input n at some current value and sets just the
// options it is about, leaving the other fields at their defaults. Range, values and order are
// mostly compared exactly, so a change in rounding or in the order of arithmetic can fail a test.
SweepSpec spec_at(double v) {
  SweepSpec s;
  s.input_symbol = "n";
  s.current = v;
  return s;
}

TEST(FiguresSweep, Ranges) {
  struct Case {
    const char* name;
    SweepSpec spec;
    std::pair<double, double> range;
  };
  // Applies the change to a fresh spec and returns it, so no option leaks from one row into the
  // next.
  auto with = [](double v, auto change) {
    SweepSpec s = spec_at(v);
    change(s);
    return s;
  };
  // The spread depends on the kind of number: the integer 3 reaches 4 up but stops at 0 going
  // down, while 12 goes 20 either way and does pass 0. A real -2 goes 1.5 either way, and a
  // logarithmic 0.01 goes one decade either way. When the current value lies below the lower
  // bound, the range starts at the bound instead: 1 with bound 5 gives 5 to 6.
  const Case cases[] = {
      {"step within bounds", with(2, [](SweepSpec& s) { s.step = 0.5, s.lower_bound = 0, s.upper_bound = 3; }), {0, 3}},
      {"integer small", with(3, [](SweepSpec& s) { s.integer = true; }), {0, 7}},
      {"integer negative", with(-3, [](SweepSpec& s) { s.integer = true; }), {-7, 1}},
      {"integer large", with(12, [](SweepSpec& s) { s.integer = true; }), {-8, 32}},
      {"real negative", spec_at(-2), {-3.5, -0.5}},
      {"real zero", spec_at(0), {-1, 1}},
      {"logarithmic", with(0.01, [](SweepSpec& s) { s.logarithmic = true; }), {0.001, 0.1}},
      {"wide at zero", with(0, [](SweepSpec& s) { s.wide = true; }), {-3, 3}},
      {"wide at -1", with(-1, [](SweepSpec& s) { s.wide = true; }), {-3, 1}},
      {"crossing bounds", with(1, [](SweepSpec& s) { s.lower_bound = 5; }), {5, 6}},
      {"crossing bounds integer", with(1, [](SweepSpec& s) { s.lower_bound = 9, s.integer = true; }), {9, 13}},
  };
  for (const Case& c : cases) EXPECT_EQ(figures_sweep_range(c.spec), c.range) << c.name;
}

TEST(FiguresSweep, Values) {
  SweepSpec step = spec_at(2);
  step.step = 0.5;
  step.lower_bound = 0;
  step.upper_bound = 3;
  // The step sets the number of values here: 0 to 3 by 0.5 makes 7, although 10 were allowed.
  EXPECT_EQ(figures_sweep_values(step, 10), (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3}));

  SweepSpec integer = spec_at(3);
  integer.integer = true;
  // The count is not a strict limit: a stride of 2 gives 0, 2, 4, 6, and the current value 3 is
  // added as a fifth so that the sweep passes through it.
  EXPECT_EQ(figures_sweep_values(integer, 4), (std::vector<double>{0, 2, 3, 4, 6}));

  SweepSpec log = spec_at(0.01);
  log.logarithmic = true;
  const std::vector<double> logs = figures_sweep_values(log, 3);
  ASSERT_EQ(logs.size(), 3u);
  // The middle of three logarithmic samples is the geometric mean of 0.001 and 0.1, so it is
  // compared with a tolerance of a few units in the last place.
  EXPECT_DOUBLE_EQ(logs[1], 0.01);

  SweepSpec fixed = spec_at(3);
  fixed.explicit_values = std::vector<double>{5, 1, 3};
  // Explicit values that already contain the current one come back in the order given, unsorted.
  EXPECT_EQ(figures_sweep_values(fixed, 4), (std::vector<double>{5, 1, 3}));
  fixed.current = 2;
  // A current value absent from the list is inserted, and the result is then in ascending order.
  EXPECT_EQ(figures_sweep_values(fixed, 4), (std::vector<double>{1, 2, 3, 5}));

  EXPECT_EQ(figures_sweep_values(spec_at(0), 5), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
}

// A number with a period steps at most an eighth of it: 3600 degrees swept from 900 to 6300 in 41
// samples (135 apart) alias a sine into a sawtooth; they become 41 samples over 3240 .. 3960. A sweep
// that already steps finely, a period with few samples and bounds keep to the rule.
TEST(FiguresSweep, PeriodicValuesStepAnEighthOfThePeriodAtMost) {
  // Measures upward steps only, so it relies on ascending values; fewer than two values give 0.
  auto largest_step = [](const std::vector<double>& values) {
    double step = 0.0;
    for (std::size_t i = 1; i < values.size(); ++i) step = std::max(step, values[i] - values[i - 1]);
    return step;
  };
  SweepSpec angle = spec_at(3600);
  angle.period = 360;
  const std::vector<double> turns = figures_sweep_values(angle, 41);
  ASSERT_EQ(turns.size(), 41u);
  EXPECT_EQ(turns.front(), 3240);
  EXPECT_EQ(turns.back(), 3960);
  EXPECT_EQ(turns[20], 3600);
  EXPECT_LE(largest_step(turns), 45);

  SweepSpec fine = spec_at(30);
  // Taken before the period is set, as the reference that the same sweep with a period must equal.
  const std::vector<double> plain = figures_sweep_values(fine, 41);
  fine.period = 360;
  EXPECT_EQ(figures_sweep_values(fine, 41), plain);

  // Each row would step too far if its count, list or bounds were followed literally: 5 samples
  // over 0 to 360 are 90 apart, and the explicit values 2520 and 4680 lie 1080 from the current
  // 3600. The limit is 360 / 8 = 45.
  const struct {
    const char* name;
    double current;
    std::size_t count;
    std::optional<std::vector<double>> explicit_values;
    std::optional<double> upper_bound;
  } cases[] = {
      {"three samples", 3600, 3, std::nullopt, std::nullopt},
      {"explicit values", 3600, 40, std::vector<double>{2520, 4680}, std::nullopt},
      {"an upper bound", 300, 5, std::nullopt, 360.0},
      {"far below zero", -7200, 41, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SweepSpec s = spec_at(c.current);
    s.period = 360;
    s.explicit_values = c.explicit_values;
    s.lower_bound = c.upper_bound ? std::optional<double>(0.0) : std::nullopt;
    s.upper_bound = c.upper_bound;
    const std::vector<double> values = figures_sweep_values(s, c.count);
    EXPECT_LE(largest_step(values), 45) << c.name;
    // An exact search: the current value must be among the samples bit for bit, not merely close
    // to one.
    EXPECT_NE(std::ranges::find(values, c.current), values.end()) << c.name;
    // Without an upper bound the limit is infinity, so this only constrains the bounded row.
    EXPECT_LE(values.back(), c.upper_bound.value_or(INFINITY)) << c.name;
  }
}

// Where the period takes over, the values step evenly whatever the spread they replace: a
// logarithmic angle near 4.5e15 is swept 18 degrees a step, not geometrically. A logarithmic angle
// of 30 degrees steps finely enough on its own, and a number without a period keeps its spread.
TEST(FiguresSweep, ThePeriodTakesOverOnlyWhereTheSpreadStepsTooFar) {
  const struct {
    const char* name;
    double current;
    bool logarithmic;
    std::optional<double> period;
    bool keeps_to_period;
  } cases[] = {
      {"a far logarithmic angle", 4.5e15, true, 360.0, true},
      {"a far angle", 3600, false, 360.0, true},
      {"a near logarithmic angle", 30, true, 360.0, false},
      {"no period", 4.5e15, true, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SweepSpec s = spec_at(c.current);
    s.logarithmic = c.logarithmic;
    s.period = c.period;
    // Uses the same count as the values below, because the step, and so the decision, depends on
    // it.
    EXPECT_EQ(figures_sweep_keeps_to_period(s, 41), c.keeps_to_period) << c.name;
    const std::vector<double> values = figures_sweep_values(s, 41);
    // Three values make two steps, the least that can show whether the steps are even.
    ASSERT_GE(values.size(), 3u) << c.name;
    // Compares each later step with the first one exactly. That works for the far angle because
    // doubles near 4.5e15 are 0.5 apart, so steps of 18 carry no rounding.
    const bool even = std::ranges::all_of(std::views::iota(std::size_t{2}, values.size()), [&](std::size_t i) {
      return values[i] - values[i - 1] == values[1] - values[0];
    });
    EXPECT_EQ(even, c.keeps_to_period || !c.logarithmic) << c.name;
  }
}

// The ends come first, then the stride halves: for 9 samples 0 and 8, then 4, then 2 and 6, then
// the odd indices. A sweep stopped early therefore still covers the whole range, only more
// coarsely.
TEST(FiguresSweep, CoarseToFineOrder) {
  EXPECT_EQ(figures_coarse_to_fine_order(0), std::vector<std::size_t>{});
  EXPECT_EQ(figures_coarse_to_fine_order(1), (std::vector<std::size_t>{0}));
  EXPECT_EQ(figures_coarse_to_fine_order(2), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(figures_coarse_to_fine_order(3), (std::vector<std::size_t>{0, 2, 1}));
  EXPECT_EQ(figures_coarse_to_fine_order(5), (std::vector<std::size_t>{0, 4, 2, 1, 3}));
  EXPECT_EQ(figures_coarse_to_fine_order(9), (std::vector<std::size_t>{0, 8, 4, 2, 6, 1, 3, 5, 7}));
}

// An angle past 2^53 is reduced from the number its text reads as: a sample there is written as
// the whole number the float is (its shortest decimal, 1.0000000000000002e+17, would read as
// 1e17 + 20 where the float is 1e17 + 16), so that it is solved where it is drawn. Below 2^53, and
// for a number without a period, the shortest decimal stays.
TEST(FiguresSweep, FarSamplesOfAnAngleAreWrittenAsTheWholeNumbersTheyAre) {
  // The swept input n is second, which is why the results are read at index 1.
  const std::vector<engine::NamedInput> inputs{{"v", engine::InputValue(std::string("1, 0"))},
                                               {"n", engine::InputValue(std::string("1e17"))}};
  const struct {
    double x;
    bool period;
    const char* text;
  } cases[] = {
      {1e17 + 16, true, "100000000000000016"},
      {1.5e17 - 32, true, "149999999999999968"},
      {-1e17 - 16, true, "-100000000000000016"},
      {0x1p53, true, "9007199254740992"},
      {1e16 + 2, true, "10000000000000002"},
      {0x1p53 - 1, true, "9007199254740991.0"},
      {1e17 + 16, false, "1.0000000000000002e+17"},
  };
  for (const auto& c : cases) {
    SweepSpec spec = spec_at(c.x);
    if (c.period) spec.period = 360.0;
    EXPECT_EQ(std::get<std::string>(figures_inputs_with_sample(inputs, spec, c.x)[1].value), c.text) << c.x;
  }
}

TEST(FiguresSweep, SamplesWrittenBack) {
  const std::vector<engine::NamedInput> inputs{{"A", engine::InputValue(std::string("[[1, 2], [3, 4]]"))},
                                               {"n", engine::InputValue(std::int64_t{3})}};
  SweepSpec entry;
  entry.input_symbol = "A";
  entry.element_index = 1;
  entry.column_count = 2;
  entry.entries = {1, 2, 3, 4};
  std::vector<engine::NamedInput> out = figures_inputs_with_sample(inputs, entry, 2.5);
  // Element 1 counts from zero along the rows, so with two columns it is row 1, column 2. The text
  // is rebuilt from the spec's entries, not by editing the input's own text.
  EXPECT_EQ(std::get<std::string>(out[0].value), "1.0 2.5; 3.0 4.0");
  EXPECT_EQ(std::get<std::int64_t>(out[1].value), 3);

  SweepSpec vector = entry;
  vector.column_count.reset();
  vector.entries = {1, 2, 3};
  // Without a column count the entries are written as one comma-separated list.
  EXPECT_EQ(std::get<std::string>(figures_inputs_with_sample(inputs, vector, 2.5)[0].value), "1.0, 2.5, 3.0");

  SweepSpec in_text;
  in_text.input_symbol = "A";
  // The place is half-open: characters 4 and 5, the "12", are replaced and the rest is kept. The
  // sample 7.5 goes in as 8, although the spec is not marked as an integer.
  in_text.text_place = TextPlace{"n = 12 items", 4, 6};
  EXPECT_EQ(std::get<std::string>(figures_inputs_with_sample(inputs, in_text, 7.5)[0].value), "n = 8 items");

  SweepSpec plain = spec_at(3);
  plain.sample_unit = "m";
  EXPECT_EQ(std::get<std::string>(figures_inputs_with_sample(inputs, plain, 0.1)[1].value), "0.1 m");
  plain.integer = true;
  // Halves round away from zero, and an integer is written without the unit.
  EXPECT_EQ(std::get<std::string>(figures_inputs_with_sample(inputs, plain, -2.5)[1].value), "-3");
  // A sample beyond the 64-bit range is clamped to the largest value instead of overflowing in the
  // conversion.
  EXPECT_EQ(std::get<std::string>(figures_inputs_with_sample(inputs, plain, 1e300)[1].value), "9223372036854775807");

  // A symbol that matches no input leaves the inputs as they were, so n keeps its integer type.
  plain.input_symbol = "missing";
  EXPECT_EQ(std::get<std::int64_t>(figures_inputs_with_sample(inputs, plain, 1)[1].value), 3);
}

TEST(FiguresSweep, Labels) {
  SweepSpec s = spec_at(1);
  s.input_symbol = "A";
  EXPECT_EQ(figures_sweep_label(s), "A");
  s.element_index = 5;
  s.column_count = 3;
  // Labels count from one: 5 / 3 = 1 and 5 % 3 = 2 give row 2, column 3.
  EXPECT_EQ(figures_sweep_label(s), "A[2,3]");
  s.column_count = 0;
  // Zero columns count as one, which avoids a division by zero: row 6, column 1.
  EXPECT_EQ(figures_sweep_label(s), "A[6,1]");
  s.column_count.reset();
  EXPECT_EQ(figures_sweep_label(s), "A[6]");
  // The element index is still set, so this also shows that a place in a text takes precedence
  // over it.
  s.text_place = TextPlace{"n = 12", 4, 6};
  EXPECT_EQ(figures_sweep_label(s), "the number in A");
}

}  // namespace
}  // namespace sweep_test
}  // namespace qv::figures
