// The self-test's counting and its report: each case's whole text checked against a small golden
// text, the counting of runs, questions and equations, and the verdict with its exit status.
#include "selftest/report.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qv::selftest {
namespace report_test {
namespace {

// Builds the self-test's results by hand and checks what is made of them; no capability is run,
// and the times are literals, so the golden texts do not vary. selftest_record,
// selftest_count_question and selftest_count_formula each add one outcome to a report or tally,
// and the table tests start each case with an empty one. selftest_report turns a complete
// SelftestRun into text, and selftest_exit_status turns the same run into 0 or 1. Column widths,
// rounding and wording are all part of the goldens.
constexpr std::array<std::string_view, 1> kOneModel{"linear_algebra"};
// The order matters: a report names its model by its index here, so model_index 1 prints as
// statistics.
constexpr std::array<std::string_view, 2> kTwoModels{"linear_algebra", "statistics"};

// The golden texts wrap this in std::string because a pointer and a literal cannot be joined with
// +.
const char* const kHeader =
    "model                       caps solved figures explain       ms\n";

// Gives each capability two figures and one explanation, so 15 capabilities print 30 figures. The
// slowest label and time are the same for any model; a case that needs others overwrites them
// after the call.
ModelReport solved_report(std::uint64_t index, std::uint64_t caps, double elapsed_ms) {
  ModelReport report;
  report.model_index = index;
  report.capabilities = caps;
  report.solved = caps;
  report.figures = 2 * caps;
  report.capabilities_with_figures = caps;
  report.explained = caps;
  report.elapsed_ms = elapsed_ms;
  report.slowest_ms = 12.4;
  report.slowest = "linear_algebra/matrix_inverse";
  return report;
}

// The base run that the failing case also starts from. The question counts read 12 of 15 as their
// own, 80.0%, and have 14 of 15 in the top six, 93.3%. The elapsed 812.5 is printed as 812, not
// rounded up.
SelftestRun passing_run() {
  SelftestRun run;
  run.model_ids = kOneModel;
  run.reports = {solved_report(0, 15, 812.5)};
  run.ask = {15, 12, 14};
  run.math = {15, 15, 9, 9, {}};
  run.total_seconds = 0.94;
  run.threads = 8;
  return run;
}

// make is a plain function pointer, which passing_run and the lambdas below convert to because
// they capture nothing. Each run is thus built inside the test, while the expected text is built
// with the table.
struct ReportCase {
  const char* name;
  SelftestRun (*make)();
  std::string expected;
  int status;
};

// The verdict does not depend on how well questions are read: the first case passes with 3 of 15
// read elsewhere. The cases with status 1 have entries in their failure lists.
const ReportCase kReportCases[] = {
    {"every_capability_solves_passes_even_with_questions_read_elsewhere", passing_run,
     std::string(kHeader) +
         "linear_algebra                15     15      30      15      812\n"
         "ASK example_questions=15 read_as_own_capability=12 (80.0%) own_in_top6=14 (93.3%)\n"
         "MATH formulas=15 typeset=15 (100.00%) shown_as_text=0 conditions=9 "
         "conditions_with_typeset_math=9 failed=0\n"
         "SUMMARY models=1 capabilities=15 solved=15 not_answered=0 crashed=0 figures=30 "
         "(capabilities with figures 15) figures_not_drawn=0 explained=15 slowest=12ms "
         "(linear_algebra/matrix_inverse) total=0.9s threads=8 => PASS\n",
     0},
    {"nothing_run_and_no_questions_prints_zero_percents_and_passes",
     [] {
       SelftestRun run;
       run.model_ids = kOneModel;
       // With no questions and no formulas the percentages would divide by zero; they must print
       // as 0.0% and 0.00%. The empty slowest label leaves bare parentheses in the summary.
       run.reports = {ModelReport{}};
       run.threads = 2;
       return run;
     },
     std::string(kHeader) +
         "linear_algebra                 0      0       0       0        0\n"
         "ASK example_questions=0 read_as_own_capability=0 (0.0%) own_in_top6=0 (0.0%)\n"
         "MATH formulas=0 typeset=0 (0.00%) shown_as_text=0 conditions=0 "
         "conditions_with_typeset_math=0 failed=0\n"
         "SUMMARY models=1 capabilities=0 solved=0 not_answered=0 crashed=0 figures=0 "
         "(capabilities with figures 0) figures_not_drawn=0 explained=0 slowest=0ms () "
         "total=0.0s threads=2 => PASS\n",
     0},
    {"each_kind_of_failure_is_listed_and_fails",
     [] {
       SelftestRun run = passing_run();
       ModelReport& report = run.reports[0];
       // 15 capabilities less one not answered and one crashed. The figure that was not drawn
       // takes nothing off solved or off the 30 figures.
       report.solved = 13;
       report.not_answered = {"linear_algebra/rank: NO_SOLUTION the matrix is empty"};
       report.crashed = {"linear_algebra/cholesky"};
       report.figures_not_drawn = {"linear_algebra/determinant_2x2#area"};
       // shown_as_text is not stored in the tally; it is printed as formulas less typeset, here 15
       // - 14 = 1, while failed is the length of the failure list.
       run.math.typeset = 14;
       run.math.failures = {"linear_algebra/trace: unknown symbol \\tr"};
       return run;
     },
     std::string(kHeader) +
         "linear_algebra                15     13      30      15      812\n"
         "  not answered: linear_algebra/rank: NO_SOLUTION the matrix is empty\n"
         "  crashed: linear_algebra/cholesky\n"
         "  figure not drawn: linear_algebra/determinant_2x2#area\n"
         "ASK example_questions=15 read_as_own_capability=12 (80.0%) own_in_top6=14 (93.3%)\n"
         "  formula not typeset: linear_algebra/trace: unknown symbol \\tr\n"
         "MATH formulas=15 typeset=14 (93.33%) shown_as_text=1 conditions=9 "
         "conditions_with_typeset_math=9 failed=1\n"
         "SUMMARY models=1 capabilities=15 solved=13 not_answered=1 crashed=1 figures=30 "
         "(capabilities with figures 15) figures_not_drawn=1 explained=15 slowest=12ms "
         "(linear_algebra/matrix_inverse) total=0.9s threads=8 => FAIL\n",
     1},
    {"reports_are_sorted_by_model_and_the_strictly_slowest_wins",
     [] {
       SelftestRun run;
       run.model_ids = kTwoModels;
       ModelReport second = solved_report(1, 3, 40.0);
       second.slowest = "statistics/mean";
       // Printed as 100ms, since the slowest time is rounded to whole milliseconds.
       second.slowest_ms = 99.6;
       ModelReport first = solved_report(0, 2, 1234.5);
       first.slowest_ms = 99.6;  // equal, but it comes first once sorted, so it keeps its label
       first.not_answered = {"linear_algebra/a: not in the model's data"};
       // Only solved is lowered, so the figures stay at what solved_report set and the summary
       // adds 4 + 6 = 10 of them.
       first.solved = 1;
       second.not_answered = {"statistics/b: not in the model's data"};
       second.solved = 2;
       // Put in the wrong order on purpose: the table rows and the "not answered" lines must both
       // come out by model index.
       run.reports = {second, first};
       run.ask = {3, 0, 1};
       run.math = {1, 1, 0, 0, {}};
       // Printed with one decimal as 12.2, not 12.3.
       run.total_seconds = 12.25;
       run.threads = 1;
       return run;
     },
     std::string(kHeader) +
         "linear_algebra                 2      1       4       2     1234\n"
         "statistics                     3      2       6       3       40\n"
         "  not answered: linear_algebra/a: not in the model's data\n"
         "  not answered: statistics/b: not in the model's data\n"
         "ASK example_questions=3 read_as_own_capability=0 (0.0%) own_in_top6=1 (33.3%)\n"
         "MATH formulas=1 typeset=1 (100.00%) shown_as_text=0 conditions=0 "
         "conditions_with_typeset_math=0 failed=0\n"
         "SUMMARY models=2 capabilities=5 solved=3 not_answered=2 crashed=0 figures=10 "
         "(capabilities with figures 5) figures_not_drawn=0 explained=5 slowest=100ms "
         "(linear_algebra/matrix_inverse) total=12.2s threads=1 => FAIL\n",
     1},
};

TEST(SelftestReport, WholeReportMatchesGoldenText) {
  for (const ReportCase& c : kReportCases) {
    SCOPED_TRACE(c.name);
    // The run is const, so sorting the reports by model cannot reorder the caller's list, and the
    // exit status is taken from the same unsorted run.
    const SelftestRun run = c.make();
    EXPECT_EQ(selftest_report(run), c.expected);
    EXPECT_EQ(selftest_exit_status(run), c.status);
  }
}

// The printed lines stop at their limits across all reports together; the summary keeps full counts.
TEST(SelftestReport, LongListsArePrintedUpToTheirLimits) {
  struct Case {
    const char* name;
    std::size_t not_answered, figures, formulas;
    std::size_t printed_not_answered, printed_figures, printed_formulas;
  };
  // The limits are 40 lines for unanswered capabilities, 40 for figures and 20 for formulas. The
  // second row sits exactly on each limit and the third goes one past it.
  const Case cases[] = {
      {"fifty_not_answered_print_forty", 50, 0, 0, 40, 0, 0},
      {"forty_of_each_print_all", 40, 40, 20, 40, 40, 20},
      {"one_past_each_limit", 41, 41, 21, 40, 40, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelftestRun run;
    run.model_ids = kTwoModels;
    ModelReport first, second;
    second.model_index = 1;
    // Entries alternate between the two reports, so 41 of them split into 21 and 20. Neither
    // report reaches 40 alone, which means a limit counted per report would cut nothing and the
    // test would fail.
    for (std::size_t i = 0; i < c.not_answered; ++i)
      (i % 2 == 0 ? first : second).not_answered.push_back("n" + std::to_string(i));
    for (std::size_t i = 0; i < c.figures; ++i)
      (i % 2 == 0 ? first : second).figures_not_drawn.push_back("f" + std::to_string(i));
    first.capabilities = c.not_answered;
    for (std::size_t i = 0; i < c.formulas; ++i) run.math.failures.push_back("m");
    run.reports = {first, second};

    const std::string text = selftest_report(run);
    // The needles begin with a line break, so a match can only be at the start of a printed line
    // and the summary's own counts are not mistaken for entries.
    auto count = [&](std::string_view needle) {
      std::size_t n = 0;
      for (std::size_t at = text.find(needle); at != std::string::npos;
           at = text.find(needle, at + 1))
        ++n;
      return n;
    };
    EXPECT_EQ(count("\n  not answered: "), c.printed_not_answered);
    EXPECT_EQ(count("\n  figure not drawn: "), c.printed_figures);
    EXPECT_EQ(count("\n  formula not typeset: "), c.printed_formulas);
    // The blanks on both sides pin the whole number: a search for 41 cannot be met by 410. The
    // summary must say 41 although only 40 lines were printed.
    EXPECT_NE(text.find(" not_answered=" + std::to_string(c.not_answered) + " "),
              std::string::npos);
    EXPECT_NE(text.find(" figures_not_drawn=" + std::to_string(c.figures) + " "),
              std::string::npos);
    // This count closes the MATH line, so a line break ends the number instead of a blank.
    EXPECT_NE(text.find(" failed=" + std::to_string(c.formulas) + "\n"), std::string::npos);
    // The first report's entries come first, whatever order the lists were filled in.
    if (c.not_answered > 0) {
      EXPECT_NE(text.find("  not answered: n0\n"), std::string::npos);
    }
  }
}

// Each run adds one capability however it ended, but only a solved one adds to solved. In the last
// case both figures are counted although "area" has no image; that one is also listed as
// label#area. model_index and elapsed_ms are not compared.
TEST(SelftestRecord, EachEndCountsWhatItShould) {
  struct Case {
    const char* name;
    CapabilityRun run;
    ModelReport expected;
  };
  const std::string label = "linear_algebra/rank";
  // For an unsolved run the two strings after the end are joined with a blank, giving "NEEDS_INPUT
  // give A". The crashed run took 0.0 ms, which is not longer than the report's initial 0, so its
  // slowest label stays empty.
  const Case cases[] = {
      {"no_form", {label, RunEnd::NoForm, "", "", false, {}, 3.0},
       {0, {"linear_algebra/rank: not in the model's data"}, {}, {}, 3.0, label, 1, 0, 0, 0, 0, 0}},
      {"crashed", {label, RunEnd::Crashed, "", "", false, {}, 0.0},
       {0, {}, {label}, {}, 0.0, "", 1, 0, 0, 0, 0, 0}},
      {"not_solved", {label, RunEnd::NotSolved, "NEEDS_INPUT", "give A", false, {}, 1.0},
       {0, {"linear_algebra/rank: NEEDS_INPUT give A"}, {}, {}, 1.0, label, 1, 0, 0, 0, 0, 0}},
      {"solved_without_figures_or_explanation", {label, RunEnd::Solved, "", "", false, {}, 1.0},
       {0, {}, {}, {}, 1.0, label, 1, 1, 0, 0, 0, 0}},
      {"solved_with_a_figure_lacking_its_image",
       {label, RunEnd::Solved, "", "", true, {{"grid", true}, {"area", false}}, 1.0},
       {0, {}, {}, {"linear_algebra/rank#area"}, 1.0, label, 1, 1, 2, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelReport report;
    selftest_record(report, c.run);
    EXPECT_EQ(report.not_answered, c.expected.not_answered);
    EXPECT_EQ(report.crashed, c.expected.crashed);
    EXPECT_EQ(report.figures_not_drawn, c.expected.figures_not_drawn);
    EXPECT_EQ(report.slowest_ms, c.expected.slowest_ms);
    EXPECT_EQ(report.slowest, c.expected.slowest);
    EXPECT_EQ(report.capabilities, c.expected.capabilities);
    EXPECT_EQ(report.solved, c.expected.solved);
    EXPECT_EQ(report.figures, c.expected.figures);
    EXPECT_EQ(report.capabilities_with_figures, c.expected.capabilities_with_figures);
    EXPECT_EQ(report.explained, c.expected.explained);
  }
}

// The times 5, 7, 7, 2 make m/b the slowest at 7; m/c only equals it and must not take its place.
// One report is kept across the four calls, so this also shows that the counts add up.
TEST(SelftestRecord, SlowestChangesOnlyForAStrictlyLongerRun) {
  ModelReport report;
  const double times[] = {5.0, 7.0, 7.0, 2.0};
  const char* const labels[] = {"m/a", "m/b", "m/c", "m/d"};
  for (std::size_t i = 0; i < 4; ++i)
    selftest_record(report, {labels[i], RunEnd::Solved, "", "", false, {}, times[i]});
  EXPECT_EQ(report.slowest, "m/b");
  EXPECT_EQ(report.slowest_ms, 7.0);
  EXPECT_EQ(report.capabilities, 4u);
}

// The route's first pair is the capability chosen and the list holds the alternatives. Being
// chosen also counts towards own_in_top6, so a question read as its own scores in both counters.
// The model must match as well as the key: statistics/rank does not count for linear_algebra/rank.
TEST(SelftestQuestions, OwnCapabilityAndTopSixAreCountedApart) {
  struct Case {
    const char* name;
    // Empty when the question led to no route; it still counts in the total and so lowers both
    // percentages.
    std::optional<RouteView> route;
    AskTally expected;
  };
  const Case cases[] = {
      {"a_notice_counts_only_as_a_question", std::nullopt, {1, 0, 0}},
      {"read_as_its_own", RouteView{{"linear_algebra", "rank"}, {}}, {1, 1, 1}},
      {"own_among_alternatives",
       RouteView{{"linear_algebra", "trace"}, {{"linear_algebra", "det"}, {"linear_algebra", "rank"}}},
       {1, 0, 1}},
      {"same_key_of_another_model_is_not_own",
       RouteView{{"statistics", "rank"}, {{"statistics", "rank"}}}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AskTally tally;
    selftest_count_question(tally, "linear_algebra", "rank", c.route);
    EXPECT_EQ(tally.example_questions, c.expected.example_questions);
    EXPECT_EQ(tally.read_as_own_capability, c.expected.read_as_own_capability);
    EXPECT_EQ(tally.own_in_top6, c.expected.own_in_top6);
  }
}

// A check has three states: nullopt when there is no tree, a value when the tree was typeset, and
// an error text when it was not.
TEST(SelftestFormulas, FormulasConditionsAndFailuresAreCounted) {
  using Check = std::expected<void, std::string>;
  struct Case {
    const char* name;
    FormulaCheck check;
    MathTally expected;
  };
  // Either eq runs or a tree make a formula, and having both still counts as one. The number after
  // the tree's check is all conditions; the list holds checks only for those with a tree, so two
  // conditions with an empty list give 2 and 0 typeset.
  const Case cases[] = {
      {"nothing_to_typeset", {false, std::nullopt, 0, {}}, {0, 0, 0, 0, {}}},
      {"eq_runs_alone_count_as_a_formula_shown_as_text", {true, std::nullopt, 2, {}},
       {1, 0, 2, 0, {}}},
      {"typeset_tree_with_conditions", {false, Check{}, 2, {Check{}, Check{}}}, {1, 1, 2, 2, {}}},
      {"failures_of_tree_and_condition",
       {true, Check{std::unexpect, "bad \\frac"}, 1, {Check{std::unexpect, "bad x"}}},
       {1, 0, 1, 0, {"m/k: bad \\frac", "m/k (condition): bad x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MathTally tally;
    selftest_count_formula(tally, "m", "k", c.check);
    EXPECT_EQ(tally.formulas, c.expected.formulas);
    EXPECT_EQ(tally.typeset, c.expected.typeset);
    EXPECT_EQ(tally.conditions, c.expected.conditions);
    EXPECT_EQ(tally.conditions_with_typeset_math, c.expected.conditions_with_typeset_math);
    // The order is compared too: the formula's own failure comes before that of its condition,
    // which is marked as such after the key.
    EXPECT_EQ(tally.failures, c.expected.failures);
  }
}

TEST(SelftestLines, SingleLinesAndSettings) {
  struct Case {
    const char* name;
    std::string actual, expected;
  };
  // The four functions are called while the table is built, before the loop. The header's version
  // is not passed in, so a new version number must be entered here too, and the wording stays
  // "models" even for one.
  const Case cases[] = {
      {"header", selftest_header_line("QELVON Linear Algebra", 1),
       "QELVON Linear Algebra 1.2.0 self-test: 1 models\n"},
      {"start", selftest_start_line("linear_algebra"), "start linear_algebra\n"},
      {"label", selftest_label("linear_algebra", "cholesky"), "linear_algebra/cholesky"},
      {"figure", selftest_entry_figure("m/k", "plot"), "m/k#plot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }

  struct ThreadCase {
    unsigned parallelism, threads;
  };
  // 0 gives two threads, 1 to 8 are taken as they are, and 64 is held to 8. Only the first element
  // needs to name its type; the braced pairs after it follow from that.
  for (const ThreadCase c : {ThreadCase{0, 2}, {1, 1}, {8, 8}, {64, 8}}) {
    SCOPED_TRACE(c.parallelism);
    EXPECT_EQ(selftest_thread_count(c.parallelism), c.threads);
  }

  // What counts is whether a value is there, not what it says: a null pointer means quiet, while
  // an empty text and even "0" turn the output on.
  EXPECT_FALSE(selftest_verbose(nullptr));
  EXPECT_TRUE(selftest_verbose(""));
  EXPECT_TRUE(selftest_verbose("0"));
}

}  // namespace
}  // namespace report_test
}  // namespace qv::selftest
