// Output labels, axis titles, even thinning and companion series.
#include "figures/titles.hpp"

#include <gtest/gtest.h>

namespace qv::figures {
namespace titles_test {
namespace {

// Checks the words and series a figure takes from an answer's values: labels and axis titles, a
// value as text, a list thinned to a few entries, and the walk that picks further series to draw
// beside a reference one. The tests build their answer values here, with a default JSON value that
// a test replaces when it needs one. The arguments come as symbol, meaning, unit, while the struct
// is filled as symbol, unit, meaning.
AnswerValue value(std::string symbol, std::string meaning, std::string unit = "") {
  return AnswerValue{std::move(symbol), std::move(unit), std::move(meaning), json::JsonValue()};
}

TEST(FiguresTitles, LabelsAndAxisTitles) {
  const std::vector<AnswerValue> values{value("det", "the determinant of A", "1"), value("x", "", "m")};
  EXPECT_EQ(figures_output_label(values, "det"), "the determinant of A");
  EXPECT_EQ(figures_output_label(values, "x"), "x");
  EXPECT_EQ(figures_output_label(values, "nope"), "nope");
  EXPECT_EQ(figures_output_axis_title(values, {"det", std::nullopt}), "The determinant of A");
  // The entry index counts from zero and the title from one. A bare symbol keeps its case, whereas
  // a meaning is capitalized.
  EXPECT_EQ(figures_output_axis_title(values, {"x", 0}), "x, entry 1 (m)");
  EXPECT_EQ(figures_output_axis_title(values, {"y", 2}), "y, entry 3");
  const std::string long_meaning(60, 'q');
  const std::vector<AnswerValue> long_values{value("q", long_meaning, "kg")};
  // The meaning alone is shortened, to 48 characters with the dots (45 + 3), so the entry number
  // and the unit survive.
  EXPECT_EQ(figures_output_axis_title(long_values, {"q", 1}), "Q" + std::string(44, 'q') + "..., entry 2 (kg)");

  SweepSpec spec;
  spec.label = "size of the step";
  spec.display_unit = "s";
  EXPECT_EQ(figures_input_axis_title(spec), "Size of the step (s)");
  // The unit "1" marks a plain number and is left out of the title.
  spec.display_unit = "1";
  EXPECT_EQ(figures_input_axis_title(spec), "Size of the step");
}

TEST(FiguresTitles, OutputText) {
  std::vector<AnswerValue> values{value("ok", "")};
  values[0].value = json::JsonValue::boolean(true);
  EXPECT_EQ(figures_output_text(values, std::string("ok")), "yes");
  // No symbol and an unknown symbol both give no text, rather than an empty one.
  EXPECT_FALSE(figures_output_text(values, std::nullopt));
  EXPECT_FALSE(figures_output_text(values, std::string("missing")));
}

TEST(FiguresTitles, ThinEvenly) {
  const std::vector<double> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Both ends are kept and the rest are evenly spaced: 4 of 10 take indices 0, 3, 6 and 9.
  EXPECT_EQ(figures_thin_evenly(ten, 4), (std::vector<double>{0, 3, 6, 9}));
  EXPECT_EQ(figures_thin_evenly(std::vector<double>{1, 2, 3}, 4), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(figures_thin_evenly(ten, 2), (std::vector<double>{0, 9}));
}

TEST(FiguresTitles, CompanionSeries) {
  const AnswerValue x = value("x", "");
  const AnswerValue y = value("y", "");
  const AnswerValue w = value("w", "");
  const AnswerValue z = value("z", "", "m");
  const std::vector<SeriesCandidate> candidates{
      {&x, {1, 2, 3, 4}}, {&w, {0.5, 1, 2, 3}}, {&z, {1, 2, 3, 4}}, {&y, {5, 6, 7}}, {&y, {5, 6, 7, 8}}};
  // The walk hands out pointers into the candidates, so the expectations compare addresses, not
  // contents.
  CompanionSeries walk(candidates, x, candidates[0].numbers, 3);
  EXPECT_EQ(figures_next_companion_series(walk), &candidates[0]);  // the reference first
  EXPECT_EQ(figures_next_companion_series(walk), &candidates[4]);  // not w (not whole), z (unit), short y
  // The walk ends because the candidates run out, after two series of the three allowed.
  EXPECT_EQ(figures_next_companion_series(walk), nullptr);
  CompanionSeries none(candidates, x, candidates[0].numbers, 0);
  EXPECT_EQ(figures_next_companion_series(none), nullptr);

  // Similar symbols: equal, or 3 shared characters at one end, or both shorter than 3 bytes.
  const AnswerValue x_left = value("x_left", "");
  const AnswerValue x_right = value("x_right", "");
  const AnswerValue row_sum = value("row_sum", "");
  const AnswerValue col_sum = value("col_sum", "");
  const std::vector<SeriesCandidate> named{{&x_right, {1}}, {&col_sum, {1}}};
  CompanionSeries left(named, x_left, std::vector<double>{1}, 2);
  // x_left and x_right share only "x_" at the front and "t" at the end, which is too short to
  // match.
  EXPECT_EQ(figures_next_companion_series(left), nullptr);
  CompanionSeries rows(named, row_sum, std::vector<double>{1}, 2);
  // row_sum and col_sum share "_sum", four characters at the end.
  EXPECT_EQ(figures_next_companion_series(rows), &named[1]);
}

}  // namespace
}  // namespace titles_test
}  // namespace qv::figures
