// Answer values with their meanings, tracked values and the figure inputs of a capability.
#include "figures/context.hpp"

#include <gtest/gtest.h>

#include "sample_pack.hpp"

namespace qv::figures {
namespace context_test {
namespace {

using testing::sample_pack;

// Takes the value without checking for a parse error, so it is meant for literals that are valid
// JSON.
json::JsonValue parse(std::string_view text) { return json::json_parse(text).value(); }

TEST(FiguresContext, AnswerValuesTakeTheirMeaningsInOutcomeOrder) {
  engine::Outcome outcome;
  outcome.outcome = std::string(engine::kSolved);
  outcome.values.push_back({"tr", parse("5"), ""});
  outcome.values.push_back({"M", parse("[[2, 4], [6, 8]]"), ""});
  outcome.values.push_back({"extra", parse("true"), "m"});
  // The result keeps the outcome's order, and the meanings are looked up by symbol. "extra" has no
  // meaning in the pack, yet it stays in the list with its unit and an empty meaning.
  const std::vector<AnswerValue> values = figures_answer_values(sample_pack(), "toy_matrix", outcome);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].meaning, "the trace");
  EXPECT_EQ(values[1].symbol, "M");
  EXPECT_EQ(values[1].meaning, "the doubled matrix");
  EXPECT_EQ(values[2].meaning, "");
  EXPECT_EQ(values[2].unit, "m");
  outcome.values.clear();
  EXPECT_TRUE(figures_answer_values(sample_pack(), "toy_matrix", outcome).empty());
  // No procedure of that key: the outcome's single value, when it has one.
  outcome.value = 2.5;
  // The single value carries no symbol of its own; the entry takes it from solved_for, and the
  // number is turned into a JSON value.
  outcome.solved_for = "x";
  const std::vector<AnswerValue> relation = figures_answer_values(sample_pack(), "nowhere", outcome);
  ASSERT_EQ(relation.size(), 1u);
  EXPECT_EQ(relation[0].symbol, "x");
  EXPECT_EQ(relation[0].value, parse("2.5"));
}

TEST(FiguresContext, TrackedValues) {
  // The symbol y stands here twice on purpose: the lookup must return the first match, 2.5 and not
  // 7.
  const std::vector<AnswerValue> values{{"x", "", "", parse("[1, \"a\", 3]")},
                                        {"y", "", "", parse("2.5")},
                                        {"y", "", "", parse("7")},
                                        {"z", "", "", parse("\"no\"")}};
  struct Case {
    TrackedQuantity q;
    bool present;
    double value;
  };
  // Indexes count from 0, so x at 0 is 1. Absent are an entry that is text (x at 1), an index past
  // the end (x at 3), a text value (z), an unknown symbol (w) and an index into a plain number (y
  // at 0).
  const Case cases[] = {
      {{"y", std::nullopt}, true, 2.5}, {{"x", 0}, true, 1},  {{"x", 1}, false, 0},
      {{"x", 3}, false, 0},             {{"z", std::nullopt}, false, 0}, {{"w", std::nullopt}, false, 0},
      {{"y", 0}, false, 0},
  };
  for (const Case& c : cases) {
    const TrackedValue t = figures_tracked_value(values, c.q);
    EXPECT_EQ(t.present, c.present) << figures_tracked_name(c.q);
    // Checked for absent values too: they must read 0, not a leftover number.
    EXPECT_EQ(t.value, c.value) << figures_tracked_name(c.q);
  }
  // Names shown to the reader count from 1, so index 1 becomes "x[2]".
  EXPECT_EQ(figures_tracked_name({"x", 1}), "x[2]");
}

TEST(FiguresContext, FigureInputsFollowTheSignature) {
  const std::vector<FigureInput> inputs = figures_inputs_of(sample_pack(), "scaled_count");
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].type, "number");
  EXPECT_EQ(inputs[0].unit, "");
  EXPECT_EQ(inputs[1].type, "integer");
  // The integer input is bounded below at 0 and open above; a missing bound stays empty instead of
  // becoming a number.
  EXPECT_EQ(inputs[1].lower_bound, 0.0);
  EXPECT_FALSE(inputs[1].upper_bound);
  EXPECT_NE(inputs[1].signature, nullptr);
  // An unknown capability gives an empty list, not an error.
  EXPECT_TRUE(figures_inputs_of(sample_pack(), "nowhere").empty());
}

}  // namespace
}  // namespace context_test
}  // namespace qv::figures
