// The self-test's records (one capability's run, one model's report, the example-question and
// equation tallies) and the pure formatter that turns them into the report's exact lines and verdict.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::selftest {

// One figure of a solved capability: its slug and whether rasterising gave it an image.
struct FigureRun {
  std::string slug;
  bool has_image = false;
};

// How one capability's run ended. NoForm: the worked example gave no form, nothing was computed.
// Crashed: an internal failure was caught. NotSolved: the outcome was not solved (code and message
// kept). Solved: the answer came back solved, with its explanation flag and figures.
enum class RunEnd { NoForm, Crashed, NotSolved, Solved };

struct CapabilityRun {
  std::string label;  // "{model id}/{capability key}", see selftest_label
  RunEnd end = RunEnd::Solved;
  std::string code;     // outcome code, NotSolved only
  std::string message;  // outcome message, NotSolved only
  bool explained = false;          // Solved only
  std::vector<FigureRun> figures;  // Solved only
  double ms = 0.0;  // form, computation and figures together
};

// What one model's run produced. The lists keep capability order; the counts only grow. slowest is
// empty and slowest_ms 0 until a run strictly longer than 0 ms is recorded.
struct ModelReport {
  std::uint64_t model_index = 0;
  std::vector<std::string> not_answered;
  std::vector<std::string> crashed;
  std::vector<std::string> figures_not_drawn;
  double slowest_ms = 0.0;
  std::string slowest;
  std::uint64_t capabilities = 0;
  std::uint64_t solved = 0;
  std::uint64_t figures = 0;
  std::uint64_t capabilities_with_figures = 0;
  std::uint64_t explained = 0;
  double elapsed_ms = 0.0;
};

// Counts one capability run into its model's report: one more capability, and the entries and counts
// its end calls for. Figures are counted only for solved runs: the others never asked for any.
void selftest_record(ModelReport& report, const CapabilityRun& run);

// The example questions routed back through the router.
struct AskTally {
  std::uint64_t example_questions = 0;
  std::uint64_t read_as_own_capability = 0;
  std::uint64_t own_in_top6 = 0;
};

struct RoutedCapability {
  std::string model_id;
  std::string key;
};

// What the self-test reads of a route: the capability read and the listed alternatives.
struct RouteView {
  RoutedCapability read;
  std::vector<RoutedCapability> alternatives;
};

// Counts one example question of capability (model_id, key). route is empty when the router gave a
// notice instead of a route; such a question counts only as a question.
void selftest_count_question(AskTally& tally, std::string_view model_id, std::string_view key,
                             const std::optional<RouteView>& route);

// The equations typeset from the model document.
struct MathTally {
  std::uint64_t formulas = 0;
  std::uint64_t typeset = 0;
  std::uint64_t conditions = 0;
  std::uint64_t conditions_with_typeset_math = 0;
  std::vector<std::string> failures;  // every failure; only the first 20 are printed
};

// One capability record's equations as checked: has_eq_runs when its eq runs are non-empty; math
// when it has a math tree (the check's result); cond_math holds the checks of the cond_math entries
// that are trees, null entries already skipped.
struct FormulaCheck {
  bool has_eq_runs = false;
  std::optional<std::expected<void, std::string>> math;
  std::size_t conditions = 0;
  std::vector<std::expected<void, std::string>> cond_math;
};

void selftest_count_formula(MathTally& tally, std::string_view model_id, std::string_view key,
                            const FormulaCheck& check);

// The label and entry texts.
std::string selftest_label(std::string_view model_id, std::string_view key);
std::string selftest_entry_no_form(std::string_view label);
std::string selftest_entry_not_solved(std::string_view label, std::string_view code,
                                      std::string_view message);
std::string selftest_entry_figure(std::string_view label, std::string_view slug);
std::string selftest_entry_formula(std::string_view model_id, std::string_view key,
                                   std::string_view error);
std::string selftest_entry_condition(std::string_view model_id, std::string_view key,
                                     std::string_view error);

// The first line, printed before any model runs, and the verbose start line for standard error.
// Both end with a line break.
std::string selftest_header_line(std::string_view display_name, std::size_t models);
std::string selftest_start_line(std::string_view model_id);

// Present with any value, the empty one included, makes the run verbose. value is what getenv gave.
bool selftest_verbose(const char* value);

// The worker count from the platform's available parallelism (0 when it cannot be determined, as
// std::thread::hardware_concurrency reports it): at most 8, and 2 when unknown.
unsigned selftest_thread_count(unsigned parallelism);

// The sums over the reports in the order given, with the slowest run: a later report takes it only
// when strictly longer (selftest_report sorts by model_index first, so ties go to the lower index).
struct SelftestTotals {
  std::uint64_t capabilities = 0;
  std::uint64_t solved = 0;
  std::uint64_t figures = 0;
  std::uint64_t capabilities_with_figures = 0;
  std::uint64_t explained = 0;
  std::size_t not_answered = 0;
  std::size_t crashed = 0;
  std::size_t figures_not_drawn = 0;
  double slowest_ms = 0.0;
  std::string slowest;
};

SelftestTotals selftest_totals(std::span<const ModelReport> reports);

// Everything after the worker threads have ended. model_ids is the installed-model table (a
// report's model_index indexes it); reports may come in any order.
struct SelftestRun {
  std::span<const std::string_view> model_ids;
  std::vector<ModelReport> reports;
  AskTally ask;
  MathTally math;
  double total_seconds = 0.0;  // since the run's start
  unsigned threads = 0;        // the number started, not the number that did work
};

// "PASS" when every capability solved, none crashed, every figure has an image and every formula
// typeset; otherwise "FAIL". Example questions never decide the verdict.
bool selftest_passed(const SelftestRun& run);

// The report from the table header to the SUMMARY line, every line ending with a line break.
std::string selftest_report(const SelftestRun& run);

// 0 for a passing run, 1 otherwise.
int selftest_exit_status(const SelftestRun& run);

}  // namespace qv::selftest
