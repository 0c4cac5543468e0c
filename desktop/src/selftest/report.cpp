// The self-test's counting of runs, questions and equations, and its report lines. Every precision is
// spelled with an explicit 'f': fmt's bare "{:.1}" would mean significant digits, not decimals.
#include "selftest/report.hpp"

#include <algorithm>
#include <fmt/core.h>

namespace qv::selftest {
namespace {

// Limits on printed lines; the SUMMARY line always carries the full counts.
constexpr std::size_t kMaxNotAnsweredLines = 40;
// Applies to all models' undrawn figures together, not to each model. Crashes have no such limit:
// selftest_report passes the largest size_t for them.
constexpr std::size_t kMaxFigureLines = 40;
constexpr std::size_t kMaxFormulaLines = 20;
constexpr unsigned kMaxThreads = 8;
constexpr unsigned kThreadsWhenUnknown = 2;

// Both parts must match: the same key under another model is a different capability.
bool same_capability(const RoutedCapability& routed, std::string_view model_id,
                     std::string_view key) {
  return routed.model_id == model_id && routed.key == key;
}

// A count as a percent of a whole that is taken as 1 when zero, so that nothing divides by zero.
double percent(std::uint64_t count, std::uint64_t whole) {
  // The cast comes before the division, so the fraction survives: 3 of 8 gives 37.5, and 0 of 0
  // gives 0.0.
  return 100.0 * static_cast<double>(count) / static_cast<double>(whole == 0 ? 1 : whole);
}

// Prints the first `limit` entries of several lists read as one.
template <typename Lists>
void append_limited(std::string& out, std::string_view prefix, const Lists& lists,
                    std::size_t limit) {
  // One counter runs across all the lists, so the limit holds for their sum: with a limit of 40
  // and lists of 30 and 25 entries, the second list prints only its first 10.
  std::size_t printed = 0;
  for (const std::vector<std::string>* list : lists) {
    for (const std::string& entry : *list) {
      // Tested before printing, so a limit of 0 prints nothing; the return leaves both loops at
      // once.
      if (printed == limit) return;
      out += fmt::format("{}{}\n", prefix, entry);
      ++printed;
    }
  }
}

// Takes text for every column so that the header and the rows go through the same widths and line
// up. The widths are minimums: a model id longer than 26 characters is not cut but pushes its row
// to the right.
std::string table_line(std::string_view model, std::string_view caps, std::string_view solved,
                       std::string_view figures, std::string_view explain, std::string_view ms) {
  return fmt::format("{:<26} {:>5}{:>7}{:>8}{:>8}{:>9}\n", model, caps, solved, figures, explain,
                     ms);
}

}  // namespace

std::string selftest_label(std::string_view model_id, std::string_view key) {
  return fmt::format("{}/{}", model_id, key);
}

std::string selftest_entry_no_form(std::string_view label) {
  return fmt::format("{}: not in the model's data", label);
}

std::string selftest_entry_not_solved(std::string_view label, std::string_view code,
                                      std::string_view message) {
  return fmt::format("{}: {} {}", label, code, message);
}

std::string selftest_entry_figure(std::string_view label, std::string_view slug) {
  return fmt::format("{}#{}", label, slug);
}

std::string selftest_entry_formula(std::string_view model_id, std::string_view key,
                                   std::string_view error) {
  return fmt::format("{}/{}: {}", model_id, key, error);
}

// The "(condition)" mark tells these entries from formula entries, since both go into the same
// failures list.
std::string selftest_entry_condition(std::string_view model_id, std::string_view key,
                                     std::string_view error) {
  return fmt::format("{}/{} (condition): {}", model_id, key, error);
}

void selftest_record(ModelReport& report, const CapabilityRun& run) {
  // Counted before the end is looked at, while solved rises only for Solved. Any other end
  // therefore leaves solved below capabilities, which is what makes selftest_passed fail.
  ++report.capabilities;
  switch (run.end) {
    // Shares the not_answered list with NotSolved, so the summary's not_answered is the sum of
    // both ends.
    case RunEnd::NoForm:
      report.not_answered.push_back(selftest_entry_no_form(run.label));
      break;
    case RunEnd::Crashed:
      report.crashed.push_back(run.label);
      break;
    case RunEnd::NotSolved:
      report.not_answered.push_back(selftest_entry_not_solved(run.label, run.code, run.message));
      break;
    case RunEnd::Solved:
      ++report.solved;
      if (run.explained) ++report.explained;
      if (!run.figures.empty()) ++report.capabilities_with_figures;
      // A solved run with 3 figures, one of them without an image, adds 3 to figures, 1 to
      // capabilities_with_figures and one entry to figures_not_drawn. It stays solved, but that
      // entry alone fails the verdict.
      report.figures += run.figures.size();
      for (const FigureRun& figure : run.figures) {
        if (!figure.has_image)
          report.figures_not_drawn.push_back(selftest_entry_figure(run.label, figure.slug));
      }
      break;
  }
  // Strictly longer only: of equal runs the first keeps its label.
  if (run.ms > report.slowest_ms) {
    // Reached after every kind of end, so a crashed or unsolved run can be the slowest one too.
    report.slowest_ms = run.ms;
    report.slowest = run.label;
  }
}

void selftest_count_question(AskTally& tally, std::string_view model_id, std::string_view key,
                             const std::optional<RouteView>& route) {
  // Raised before the route is tested, so a question without a route still weighs in the
  // denominator of both percentages.
  ++tally.example_questions;
  if (!route) return;
  const bool own = same_capability(route->read, model_id, key);
  if (own) ++tally.read_as_own_capability;
  // A question read as its own capability counts here as well, so own_in_top6 is never below
  // read_as_own_capability. any_of stops at the first match, so an alternative listed twice counts
  // once.
  if (own || std::ranges::any_of(route->alternatives, [&](const RoutedCapability& alternative) {
        return same_capability(alternative, model_id, key);
      }))
    ++tally.own_in_top6;
}

void selftest_count_formula(MathTally& tally, std::string_view model_id, std::string_view key,
                            const FormulaCheck& check) {
  // Eq runs without a math tree count as a formula but neither as typeset nor as a failure.
  // Typeset rises only when formulas has risen too, so the report's unsigned formulas - typeset
  // cannot wrap.
  if (check.has_eq_runs || check.math) ++tally.formulas;
  if (check.math) {
    // Two layers: the optional says whether there was a tree to check, the expected inside it
    // whether the check succeeded.
    if (*check.math)
      ++tally.typeset;
    else
      tally.failures.push_back(selftest_entry_formula(model_id, key, check.math->error()));
  }
  // Taken from the check rather than from cond_math's size, because cond_math leaves out the null
  // entries.
  tally.conditions += check.conditions;
  for (const std::expected<void, std::string>& condition : check.cond_math) {
    if (condition)
      ++tally.conditions_with_typeset_math;
    else
      tally.failures.push_back(selftest_entry_condition(model_id, key, condition.error()));
  }
}

std::string selftest_header_line(std::string_view display_name, std::size_t models) {
  return fmt::format("{} 1.2.0 self-test: {} models\n", display_name, models);
}

std::string selftest_start_line(std::string_view model_id) {
  return fmt::format("start {}\n", model_id);
}

bool selftest_verbose(const char* value) { return value != nullptr; }

unsigned selftest_thread_count(unsigned parallelism) {
  // Zero is handled first because min would pass it through as no threads at all; 4 stays 4 and 16
  // becomes 8.
  return parallelism == 0 ? kThreadsWhenUnknown : std::min(parallelism, kMaxThreads);
}

SelftestTotals selftest_totals(std::span<const ModelReport> reports) {
  SelftestTotals totals;
  for (const ModelReport& report : reports) {
    totals.capabilities += report.capabilities;
    totals.solved += report.solved;
    totals.figures += report.figures;
    totals.capabilities_with_figures += report.capabilities_with_figures;
    totals.explained += report.explained;
    // List sizes, so entries beyond the print limits are still counted.
    totals.not_answered += report.not_answered.size();
    totals.crashed += report.crashed.size();
    totals.figures_not_drawn += report.figures_not_drawn.size();
    if (report.slowest_ms > totals.slowest_ms) {
      totals.slowest_ms = report.slowest_ms;
      totals.slowest = report.slowest;
    }
  }
  return totals;
}

bool selftest_passed(const SelftestRun& run) {
  const SelftestTotals totals = selftest_totals(run.reports);
  // Without reports both counts are 0 and the comparison holds. The sums do not depend on the
  // order of the reports, so run.reports needs no sorting here.
  return totals.solved == totals.capabilities && totals.crashed == 0 &&
         totals.figures_not_drawn == 0 && run.math.failures.empty();
}

int selftest_exit_status(const SelftestRun& run) { return selftest_passed(run) ? 0 : 1; }

std::string selftest_report(const SelftestRun& run) {
  // Sorted before anything is summed: the slowest run's tie goes to the lower model index.
  std::vector<ModelReport> sorted = run.reports;
  // Sorts a copy, leaving the caller's run as it was; stable, so reports with equal indices keep
  // their given order.
  std::ranges::stable_sort(sorted, {}, &ModelReport::model_index);

  std::string out = table_line("model", "caps", "solved", "figures", "explain", "ms");
  for (const ModelReport& report : sorted) {
    // A report always comes from a claimed index, so it names a row of the table.
    const std::string_view model_id =
        report.model_index < run.model_ids.size() ? run.model_ids[report.model_index] : "";
    out += table_line(model_id, fmt::format("{}", report.capabilities),
                      fmt::format("{}", report.solved), fmt::format("{}", report.figures),
                      fmt::format("{}", report.explained),
                      fmt::format("{:.0f}", report.elapsed_ms));
  }

  // These point into sorted, which must not be resized or reordered until the lines are printed.
  std::vector<const std::vector<std::string>*> not_answered, crashed, figures;
  for (const ModelReport& report : sorted) {
    not_answered.push_back(&report.not_answered);
    crashed.push_back(&report.crashed);
    figures.push_back(&report.figures_not_drawn);
  }
  append_limited(out, "  not answered: ", not_answered, kMaxNotAnsweredLines);
  append_limited(out, "  crashed: ", crashed, static_cast<std::size_t>(-1));
  append_limited(out, "  figure not drawn: ", figures, kMaxFigureLines);

  const AskTally& ask = run.ask;
  out += fmt::format(
      "ASK example_questions={} read_as_own_capability={} ({:.1f}%) own_in_top6={} ({:.1f}%)\n",
      ask.example_questions, ask.read_as_own_capability,
      percent(ask.read_as_own_capability, ask.example_questions), ask.own_in_top6,
      percent(ask.own_in_top6, ask.example_questions));

  const MathTally& math = run.math;
  // Wrapped as a single list to fit append_limited; formula and condition failures share its 20
  // lines.
  const std::vector<const std::vector<std::string>*> math_failures{&math.failures};
  append_limited(out, "  formula not typeset: ", math_failures, kMaxFormulaLines);
  // With 10 formulas, 7 typeset, 1 failed and 2 without a tree, this prints 70.00% and
  // shown_as_text=3: the failed one is part of the 3. The failed count also includes conditions.
  out += fmt::format(
      "MATH formulas={} typeset={} ({:.2f}%) shown_as_text={} conditions={} "
      "conditions_with_typeset_math={} failed={}\n",
      math.formulas, math.typeset, percent(math.typeset, math.formulas),
      math.formulas - math.typeset, math.conditions, math.conditions_with_typeset_math,
      math.failures.size());

  // Summed from the sorted copy, so that the slowest label does not depend on the order in which
  // reports came in.
  const SelftestTotals totals = selftest_totals(sorted);
  // The models figure is the size of the model table, not the number of reports.
  out += fmt::format(
      "SUMMARY models={} capabilities={} solved={} not_answered={} crashed={} figures={} "
      "(capabilities with figures {}) figures_not_drawn={} explained={} slowest={:.0f}ms ({}) "
      "total={:.1f}s threads={} => {}\n",
      run.model_ids.size(), totals.capabilities, totals.solved, totals.not_answered,
      totals.crashed, totals.figures, totals.capabilities_with_figures, totals.figures_not_drawn,
      totals.explained, totals.slowest_ms, totals.slowest, run.total_seconds, run.threads,
      selftest_passed(run) ? "PASS" : "FAIL");
  return out;
}

}  // namespace qv::selftest
