// The figures of an answer through the sample pack: the base answer (cached or solved), the
// context's tracked quantities and summary, the inputs note, the swept-input candidates, the
// admissible-range plans, and the time limit.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/solve.hpp"
#include "figures/admissible.hpp"
#include "figures/candidates.hpp"
#include "figures/figures.hpp"
#include "golden.hpp"
#include "sample_pack.hpp"

namespace qv::figures {
namespace answer_test {
namespace {

using testing::sample_counts_seen;
using testing::sample_pack;

// Requests against the sample pack are followed from the entered inputs to finished figures, first
// through the whole pipeline and then stage by stage. Inputs become sweep candidates, probing
// keeps those that move the answer, a plan samples one of them into figure content, and that
// content is pushed as a document with its caption note. The clock is passed in, so most cases run
// without a time limit and one runs with the time already spent. The pack's record of solved
// counts is shared between tests, so a test that reads it clears it after its base solve.
engine::NamedInput text_input(std::string name, std::string text) {
  return engine::NamedInput{std::move(name), engine::InputValue(std::move(text))};
}

// These give y = 2 x 3 = 6 with big at "no", since big turns to "yes" only above 10. The captions,
// probe ratios and sweep expectations below rest on these two numbers.
const std::vector<engine::NamedInput> kCountInputs{text_input("k", "2"), text_input("n", "3")};

// A clock that stands still at its first reading and then jumps a second ahead: nothing after
// the start is admitted.
std::function<std::int64_t()> expired_clock() {
  // The counter is held by a shared pointer because std::function copies its callable: copies of
  // the clock then share one count, and the start reading is given out once, not once per copy.
  auto calls = std::make_shared<int>(0);
  return [calls] { return (*calls)++ == 0 ? std::int64_t{0} : std::int64_t{1'000'000'000}; };
}

// No time passes on this clock, so the time limit cannot cut a run short and the samples taken do
// not depend on the speed of the machine.
std::function<std::int64_t()> frozen_clock() {
  return [] { return std::int64_t{0}; };
}

// The count n swept from the 3 of kCountInputs one whole step at a time, not below 0, following y.
SweepSpec unit_step_count_sweep() {
  SweepSpec spec;
  spec.input_symbol = "n";
  // Must equal the n of kCountInputs, since the plan takes the answer at this value from the base
  // solve instead of solving it again.
  spec.current = 3;
  spec.integer = true;
  // The bound is itself admitted: the walk below reaches 0 and takes no step to -1.
  spec.lower_bound = 0;
  spec.label = "n";
  spec.unit_step_search = true;
  spec.tracked = {{"y", std::nullopt}};
  return spec;
}

TEST(FiguresAnswer, AScalarAnswerGetsAdmissibleRanges) {
  // The null pointer means that no cached answer is given, so the base answer is solved within the
  // call.
  const std::vector<Figure> figures = figures_for_answer_with_clock(sample_pack(), "scaled_count", kCountInputs,
                                                                    std::nullopt, std::nullopt, std::nullopt, nullptr,
                                                                    frozen_clock());
  ASSERT_FALSE(figures.empty());
  ASSERT_LE(figures.size(), 4u);
  for (std::size_t i = 0; i < figures.size(); ++i) {
    // The slug is the operation's name with hyphens for underscores, then a number that counts
    // from 1, not 0.
    EXPECT_EQ(figures[i].slug, "scaled-count-live-" + std::to_string(i + 1));
    EXPECT_TRUE(figures[i].caption.ends_with(" Your inputs: k = 2, n = 3.")) << figures[i].caption;
  }
  EXPECT_NE(figures[0].title.find(" varies"), std::string::npos) << figures[0].title;
  // The headline is the summary: the primary output, then the display output.
  EXPECT_NE(figures[0].svg.find(">y = 6;  big = no</text>"), std::string::npos);
}

TEST(FiguresAnswer, ACachedAnswerIsUsedAsIs) {
  engine::Outcome base = engine::engine_solve(sample_pack(), "scaled_count", kCountInputs, std::nullopt);
  ASSERT_EQ(base.outcome, engine::kSolved);
  const CachedOutcome cached{base, 500};
  // Cleared after the base solve above, so that an entry found later can only come from the call
  // that was given the cached answer.
  sample_counts_seen().clear();
  const std::vector<Figure> figures = figures_for_answer_with_clock(
      sample_pack(), "scaled_count", kCountInputs, std::nullopt, std::nullopt, std::nullopt, &cached, expired_clock());
  // Time is up before any sample: no solve at all, only the fallback of the answer's one number.
  EXPECT_TRUE(sample_counts_seen().empty());
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].title, "The scaled count, as computed");
  // Without the cached answer and without time, there is no base answer and no figure.
  EXPECT_TRUE(figures_for_answer_with_clock(sample_pack(), "scaled_count", kCountInputs, std::nullopt, std::nullopt,
                                            std::nullopt, nullptr, expired_clock())
                  .empty());
  // An unsolved cached answer is dropped and the request solved afresh: n = 30 is refused.
  const std::vector<engine::NamedInput> refused{text_input("k", "2"), text_input("n", "30")};
  // The outcome stored here is a refusal, not a solution. Solving the same inputs again is refused
  // too, so the list stays empty either way.
  CachedOutcome failed{engine::engine_solve(sample_pack(), "scaled_count", refused, std::nullopt), 0};
  EXPECT_TRUE(figures_for_answer(sample_pack(), "scaled_count", refused, std::nullopt, std::nullopt, std::nullopt,
                                 &failed)
                  .empty());
}

TEST(FiguresAnswer, AMatrixAnswerGetsItsHeatMapAndNeverMoreThanFour) {
  const std::vector<engine::NamedInput> inputs{text_input("A", "[[1, 2], [3, 4]]")};
  const std::vector<Figure> figures = figures_for_answer_with_clock(sample_pack(), "toy_matrix", inputs, std::nullopt,
                                                                    std::nullopt, std::nullopt, nullptr, frozen_clock());
  ASSERT_FALSE(figures.empty());
  EXPECT_LE(figures.size(), 4u);
  bool heat_map = false;
  // The heat map is looked for by its title in the whole list, because its place among the figures
  // is not part of what is checked.
  for (const Figure& f : figures) heat_map = heat_map || f.title == "The doubled matrix, as computed (2 x 2)";
  EXPECT_TRUE(heat_map);
}

TEST(FiguresAnswer, ComplexRootsTracedAlongTheSweep) {
  // At t = 0.5 the expected roots are cos 0.5 ± i sin 0.5 = 0.8776 ± 0.4794i. Their modulus is 1,
  // as 0.7702 + 0.2298 = 1, which is why the drawing includes the unit circle.
  const std::vector<engine::NamedInput> inputs{text_input("t", "0.5")};
  const std::vector<Figure> figures = figures_for_answer_with_clock(sample_pack(), "turned_roots", inputs, std::nullopt,
                                                                    std::nullopt, std::nullopt, nullptr, frozen_clock());
  const auto roots = std::ranges::find_if(figures, [](const Figure& f) { return f.title.starts_with("The roots"); });
  // This has to stop the test on failure, since the lines below dereference the iterator.
  ASSERT_NE(roots, figures.end());
  EXPECT_EQ(roots->title, "The roots in the complex plane as t varies");
  EXPECT_NE(roots->caption.find("Your inputs give l1 = 0.8776 + 0.4794i, l2 = 0.8776 - 0.4794i. The lines trace each root as "
                                "t runs from"),
            std::string::npos)
      << roots->caption;
  EXPECT_NE(roots->caption.find(" Dashed: the unit circle."), std::string::npos);
  // The closing quote belongs to the search text: without it, a path of class qvp-c2 would satisfy
  // this check as well.
  EXPECT_NE(roots->svg.find("<path class=\"qvp-c\""), std::string::npos);
  EXPECT_NE(roots->svg.find("<path class=\"qvp-c2\""), std::string::npos);
  EXPECT_NE(roots->svg.find("stroke-dasharray=\"5 4\""), std::string::npos);
  testing::expect_golden("complex_roots_traced.svg", roots->svg);
}

TEST(FiguresCandidates, NumberWithUnit) {
  struct Case {
    std::string_view text;
    std::optional<std::pair<double, std::string>> read;
  };
  // The minus case starts with the UTF-8 bytes of the typographic minus sign, U+2212. Its literal
  // is split in two because a hex escape takes in every hex digit after it, so the 2 of "2e3"
  // would otherwise join \x92. In "1e" no digits follow the e, so it is read as a unit and not as
  // an exponent. "1e999" exceeds the range of double and gives nothing rather than infinity.
  const Case cases[] = {
      {"3.5 kg", std::pair{3.5, std::string("kg")}},
      {"\xE2\x88\x92" "2e3", std::pair{-2000.0, std::string()}},
      {"  +7  ", std::pair{7.0, std::string()}},
      {"1e", std::pair{1.0, std::string("e")}},
      {"4 * x", std::nullopt},
      {"1.2.3", std::nullopt},
      {"e5", std::nullopt},
      {"5 (m)", std::nullopt},
      {"1e999", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(figures_read_number_with_unit(c.text), c.read) << c.text;
}

FigureInput figure_input(std::string symbol, std::string type) {
  FigureInput input;
  input.symbol = std::move(symbol);
  input.type = std::move(type);
  return input;
}

TEST(FiguresCandidates, BuiltFromTheInputs) {
  const std::vector<FigureInput> toy = figures_inputs_of(sample_pack(), "toy_matrix");
  FigureContext both;
  both.inputs = toy;
  // With both inputs given, the two candidates are the vector's entries 5 and 6; the matrix adds
  // none. The next block leaves the vector out to get matrix entries.
  const std::vector<engine::NamedInput> a_and_v{text_input("A", "[[1, 2], [3, 4]]"), text_input("v", "[5, 6]")};
  both.named_inputs = a_and_v;
  std::vector<SweepSpec> specs = figures_build_sweep_candidates(both);
  ASSERT_EQ(specs.size(), 2u);
  EXPECT_EQ(specs[0].label, "a vector, entry 1");
  EXPECT_EQ(specs[1].current, 6.0);

  FigureContext matrix;
  matrix.inputs = toy;
  const std::vector<engine::NamedInput> a3{text_input("A", "[[1, 2, 3], [4, 5, 6], [7, 8, 9]]")};
  matrix.named_inputs = a3;
  specs = figures_build_sweep_candidates(matrix);
  // Nine entries give four candidates. Read row by row, the fourth is the first entry of row 2,
  // which the label check below confirms.
  ASSERT_EQ(specs.size(), 4u);
  EXPECT_EQ(specs[3].label, "a square matrix, row 2 column 1");
  // The short form uses the symbol and the long label the input's description; both count rows and
  // columns from 1.
  EXPECT_EQ(figures_sweep_label(specs[3]), "A[2,1]");

  FigureContext text;
  text.inputs = {figure_input("s", "text"), figure_input("n", "integer")};
  // Of the numbers in the text, 2.5 gives no candidate, and of 10, 7 and 8 the first two are kept.
  const std::vector<engine::NamedInput> words{text_input("s", "take 2.5 then 10, 7 and 8"), text_input("n", "4 items")};
  text.named_inputs = words;
  specs = figures_build_sweep_candidates(text);
  ASSERT_EQ(specs.size(), 2u);  // the integer with a unit gives none
  EXPECT_EQ(specs[0].current, 10.0);
  // The quoted text is cut to 21 characters and three dots.
  EXPECT_EQ(specs[0].label, "the number 10 in s (take 2.5 then 10, 7 a...)");
  EXPECT_EQ(specs[1].current, 7.0);
}

TEST(FiguresCandidates, GraphNodesAreNoQuantities) {
  const std::vector<FigureInput> inputs{figure_input("n", "number"), figure_input("m", "integer")};
  SweepSpec node;
  node.input_symbol = "n";
  node.current = 3;
  const std::vector<std::string> nodes{"1", "3"};
  // The value 3 of a plain number input is also the name of a node, so the input is taken to pick
  // a node, and sweeping it would have no meaning.
  EXPECT_FALSE(figures_keep_sweep_spec(nodes, inputs, node));
  node.current = 3.5;
  EXPECT_TRUE(figures_keep_sweep_spec(nodes, inputs, node));
  // The same value is kept for an input declared as an integer: the rule needs both the type and a
  // matching node name.
  node.input_symbol = "m";
  node.current = 3;
  EXPECT_TRUE(figures_keep_sweep_spec(nodes, inputs, node));
  // A symbol that is not among the inputs has no type to judge by, and its sweep is kept.
  node.input_symbol = "unknown";
  EXPECT_TRUE(figures_keep_sweep_spec(nodes, inputs, node));
}

TEST(FiguresCandidates, ProbingKeepsTheInputsThatMoveTheAnswer) {
  FigureBudget budget(sample_pack(), "scaled_count", std::nullopt, std::nullopt, std::nullopt, frozen_clock());
  // The result is dereferenced unchecked, so these inputs must be ones the pack solves. The
  // context below is filled from this outcome.
  const engine::Outcome base = *figures_solve_with_work_limit(budget, kCountInputs);
  FigureContext context;
  context.answer_values = figures_answer_values(sample_pack(), "scaled_count", base);
  // The tracked quantity and the display output are set by hand here. Probing copies them into the
  // specs it returns, as the last two checks show.
  context.tracked = {{"y", std::nullopt}};
  context.display_output = "big";
  context.inputs = figures_inputs_of(sample_pack(), "scaled_count");
  context.named_inputs = kCountInputs;
  const std::vector<SweepSpec> ranked = figures_sweep_candidates(budget, context);
  ASSERT_EQ(ranked.size(), 2u);
  // n = 3 moved to 2 and 4 changes y by a third; k = 2 moved to 1.2 and 2.8 by 0.4; both keep big
  // at "no"... except that n and k reach y > 10 only in their wide probes, which do not decide.
  EXPECT_EQ(ranked[0].input_symbol, "k");
  // Moving k gives y = 3.6 and 8.4, a change of 2.4 / 6 = 0.4. Moving n gives 4 and 8, a change of
  // 2 / 6, so n ranks second.
  EXPECT_EQ(ranked[1].input_symbol, "n");
  EXPECT_EQ(ranked[0].tracked, (std::vector<TrackedQuantity>{{"y", std::nullopt}}));
  EXPECT_EQ(ranked[0].label_output, "big");
}

TEST(FiguresAdmissible, UnitStepPlanWalksOutwardWithinTheBounds) {
  FigureBudget budget(sample_pack(), "scaled_count", std::nullopt, std::nullopt, std::nullopt, frozen_clock());
  const engine::Outcome base = *figures_solve_with_work_limit(budget, kCountInputs);
  FigureContext context;
  context.answer_values = figures_answer_values(sample_pack(), "scaled_count", base);
  context.named_inputs = kCountInputs;
  const SweepSpec spec = unit_step_count_sweep();
  // The base solve has already run n = 3; clearing here leaves the plan's own samples in the
  // record.
  sample_counts_seen().clear();
  const std::optional<FigureContent> content = figures_admissible_range(budget, context, spec, 10);
  ASSERT_TRUE(content);
  // Steps alternate below and above 3 until 0 is reached, then go upward alone. These 15 solves
  // and the base answer make the 16 solutions of the caption; 3 is absent because it is not solved
  // again.
  const std::vector<double> expected{2, 4, 1, 5, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  EXPECT_EQ(sample_counts_seen(), expected);
  std::vector<Figure> figures;
  // Turns the content into a document and appends it to the list, with the inputs note as its
  // first argument. The golden comparison below covers that finished document, while the title and
  // caption are checked on the content itself.
  figures_push_document(" Your inputs: k = 2, n = 3.", "scaled-count", figures, content);
  testing::expect_golden("admissible_range.svg", figures[0].svg);
  EXPECT_EQ(content->title, "The scaled count as n varies");
  EXPECT_EQ(content->caption,
            "The scaled count as n runs from 0 to 15, every other input as you entered it (16 solutions). "
            "Marked: your n = 3 gives y = 6.");
}

// A vertical axis title of 35 characters or more, its unit included, gives way to the quantity's
// short name with its unit; one of 34 stays.
TEST(FiguresAdmissible, ALongAxisTitleGivesWayToTheShortName) {
  struct Case {
    const char* meaning;
    const char* axis_title;
  };
  // The unit " (m)" adds 4 characters. The second meaning has 31, which makes 35 and gives way to
  // y; the third has 30, which makes 34 and stays, with its first letter raised.
  const Case cases[] = {
      {"2-norm condition number sigma_max / sigma_min", "y (m)"},
      {"the scaled count of the input k", "y (m)"},
      {"the scaled count of the inputs", "The scaled count of the inputs (m)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meaning);
    // A fresh budget for each case keeps the samples spent on one from counting against the next.
    FigureBudget budget(sample_pack(), "scaled_count", std::nullopt, std::nullopt, std::nullopt, frozen_clock());
    const engine::Outcome base = *figures_solve_with_work_limit(budget, kCountInputs);
    FigureContext context;
    context.answer_values = figures_answer_values(sample_pack(), "scaled_count", base);
    // Meaning and unit are replaced in the context after the solve and before the plan reads them,
    // so one operation of the pack serves all three titles.
    for (AnswerValue& v : context.answer_values)
      if (v.symbol == "y") {
        v.meaning = c.meaning;
        v.unit = "m";
      }
    context.named_inputs = kCountInputs;
    const SweepSpec spec = unit_step_count_sweep();
    const std::optional<FigureContent> content = figures_admissible_range(budget, context, spec, 10);
    ASSERT_TRUE(content);
    // The search text runs from the rotation to the closing tag, so the whole vertical title has
    // to match; a longer title that merely contains the expected one fails.
    EXPECT_NE(content->body.find("rotate(-90)\" text-anchor=\"middle\">" + std::string(c.axis_title) + "</text>"),
              std::string::npos)
        << content->body;
  }
}

TEST(FiguresAdmissible, RefusalsAreLeftOutAndBandsShadeTheLabel) {
  FigureBudget budget(sample_pack(), "scaled_count", std::nullopt, std::nullopt, std::nullopt, frozen_clock());
  // With k = 1, y equals n, so the base answer is 12 and big starts at "yes".
  const std::vector<engine::NamedInput> inputs{text_input("k", "1"), text_input("n", "12")};
  const engine::Outcome base = *figures_solve_with_work_limit(budget, inputs);
  FigureContext context;
  context.answer_values = figures_answer_values(sample_pack(), "scaled_count", base);
  context.named_inputs = inputs;
  SweepSpec spec;
  spec.input_symbol = "n";
  spec.current = 12;
  spec.integer = true;
  spec.lower_bound = 0;
  spec.label = "the count";
  // Just the label output is set and tracked stays empty, which gives a figure of bands without a
  // curve. The unit-step search is not set either, so the samples lie on an even grid.
  spec.label_output = "big";
  const std::optional<FigureContent> content = figures_admissible_range(budget, context, spec, 10);
  ASSERT_TRUE(content);
  // Swept over 0, 4, ..., 32 (-8 .. 32 cut at the bound): n above 20 is refused, and those samples
  // lie beyond the answered stretch, so they are trimmed away; y is not followed, so only bands.
  EXPECT_EQ(content->title, "Whether it is large as the count varies");
  // The samples kept are 0, 4, 8, 12, 16 and 20. The first three give y up to 8 and "no", the last
  // three "yes", so both shades are named.
  EXPECT_EQ(content->caption,
            "Whether it is large as n runs from 0 to 20, every other input as you entered it (6 solutions). "
            "Shaded by whether it is large: no, yes.");
  EXPECT_NE(content->body.find("qvp-s2"), std::string::npos);
}

TEST(FiguresAdmissible, NothingToFollowSolvesNothing) {
  FigureBudget budget(sample_pack(), "scaled_count", std::nullopt, std::nullopt, std::nullopt, frozen_clock());
  FigureContext context;
  // Neither a tracked quantity nor a label output is set, so there would be nothing to draw.
  SweepSpec spec;
  spec.input_symbol = "n";
  EXPECT_FALSE(figures_admissible_range(budget, context, spec, 10));
  // An empty result alone could also follow from failed solves; the zero count shows that the plan
  // gave up before spending any of the budget.
  EXPECT_EQ(budget.samples_taken, 0u);
}

}  // namespace
}  // namespace answer_test
}  // namespace qv::figures
