// The prefix curve and the prefix grid: which prefixes are solved (spread evenly up to the whole
// word, which is the answer itself), and their drawings, titles and captions.
#include "figures/prefix.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "figures/cells.hpp"
#include "figures/labels.hpp"
#include "figures/plot.hpp"
#include "figures/sweep.hpp"
#include "figures/text.hpp"
#include "figures/titles.hpp"
#include "figures/word_inputs.hpp"

namespace qv::figures {
namespace {

// floor(sqrt(n)) in integers.
std::uint64_t integer_sqrt(std::uint64_t n) {
  // Counts up from 0 and stops at the largest root whose square still fits: 10 gives 3, since 9
  // fits and 16 does not, and 0 gives 0. The cost grows with the result, not with the number of
  // bits.
  std::uint64_t root = 0;
  while ((root + 1) * (root + 1) <= n) ++root;
  return root;
}

// Solves one changed set of inputs and picks the followed quantity out of its answer. A solve
// without an outcome yields a default TrackedValue, so callers test only `present` and need no
// separate path for it.
TrackedValue solved_value(FigureBudget& budget, std::span<const engine::NamedInput> inputs,
                          const TrackedQuantity& quantity) {
  const std::optional<engine::Outcome> outcome = figures_solve_with_work_limit(budget, inputs);
  if (!outcome) return TrackedValue{};
  return figures_tracked_value(figures_answer_values(budget.pack, budget.key, *outcome), quantity);
}

// Re-solves the inputs with one word cut to each chosen length and plots the followed value
// against that length. The solves draw on the shared budget, and `base`, the answer already at
// hand, stands in for the full length.
std::optional<FigureContent> prefix_curve(FigureBudget& budget, const FigureContext& context,
                                          const TrackedQuantity& followed, const std::string& title,
                                          const TrackedValue& base, const WordInput& word) {
  const std::size_t n = word.characters;
  // The number of lengths is bounded both by the samples left in the budget and by the fixed
  // maximum: with 12 left at most 12 are asked for, with 500 left at most 40.
  const std::vector<std::size_t> positions = figures_even_positions(
      n, static_cast<std::size_t>(std::min<std::uint64_t>(figures_samples_left(budget), kPrefixCurvePositionsMax)));
  PlotSeries series;
  // Starting at plus and minus infinity makes the first present value set both ends.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  std::size_t present = 0;
  for (const std::size_t p : positions) {
    // The full length reuses the known answer: it saves a solve and puts the last point exactly
    // where the marker goes.
    const TrackedValue value =
        p == n ? base
               : solved_value(budget,
                              figures_inputs_with_text(context.named_inputs, word.name,
                                                       figures_character_prefix(word.text, p)),
                              followed);
    if (!value.present) {
      // An absent point is stored rather than skipped, so the curve breaks there instead of
      // joining its neighbours.
      series.points.emplace_back(std::nullopt);
      continue;
    }
    series.points.emplace_back(std::pair{static_cast<double>(p), value.value});
    lo = std::min(lo, value.value);
    hi = std::max(hi, value.value);
    ++present;
  }
  // The count is tested first, so the infinities never reach the subtraction when nothing
  // answered. The flatness limit is relative to the larger magnitude, and `<=` also catches values
  // that are all 0, where both sides are 0. Without a present base there is nothing to mark.
  if (present < 3 || hi - lo <= 1e-12 * std::max(std::fabs(lo), std::fabs(hi)) || !base.present) return std::nullopt;
  const std::string plain = figures_strip_parenthetical(title);
  const PlotMarker marker{std::pair{static_cast<double>(n), base.value}, "your full input"};
  FigureContent content;
  const std::string x_title = "Length of the prefix of " + word.name;
  // SeriesPlot only views the series, the axis title and the headline, so these must outlive this
  // call. `discrete` adds a margin around 1..n, which keeps the first and last points off the
  // edges.
  content.body = figures_series_plot({.series = std::span<const PlotSeries>(&series, 1),
                                      .marks = {},
                                      .x_title = x_title,
                                      .lo = 1.0,
                                      .hi = static_cast<double>(n),
                                      .y_title = title,
                                      .marker = marker,
                                      .headline = context.summary,
                                      .discrete = true,
                                      .log_x = false});
  content.title = figures_truncate(plain, 50) + " for growing prefixes of " + word.name;
  content.caption = figures_capitalize(plain) + " for the first 1, 2, ... letters of " + word.name +
                    "; the last point is your full input (" + figures_tracked_name(followed) + " = " +
                    figures_number(base.value) + ").";
  return content;
}

std::optional<FigureContent> prefix_grid(FigureBudget& budget, const FigureContext& context,
                                         const TrackedQuantity& followed, const std::string& title,
                                         const TrackedValue& base, const WordInput& a, const WordInput& b) {
  // A square grid of k by k cells must fit the samples left: 50 left gives k = 7 and at most 49
  // cells. Below 9 samples k drops under 3 and no grid is drawn.
  const std::uint64_t k = integer_sqrt(figures_samples_left(budget));
  if (k < 3) return std::nullopt;
  const auto per_axis = static_cast<std::size_t>(std::min<std::uint64_t>(k, kPrefixGridPositionsMax));
  const std::vector<std::size_t> rows = figures_even_positions(a.characters, per_axis);
  const std::vector<std::size_t> columns = figures_even_positions(b.characters, per_axis);
  Grid grid;
  std::size_t finite = 0;
  for (const std::size_t r : rows) {
    std::vector<double>& row = grid.emplace_back();
    for (const std::size_t c : columns) {
      TrackedValue value;
      // The cell with both words whole is the answer already at hand and costs no solve.
      if (r == a.characters && c == b.characters) {
        value = base;
      } else {
        // The second replacement starts from the result of the first, so both words are cut in the
        // inputs that get solved.
        const std::vector<engine::NamedInput> with_a =
            figures_inputs_with_text(context.named_inputs, a.name, figures_character_prefix(a.text, r));
        value = solved_value(budget, figures_inputs_with_text(with_a, b.name, figures_character_prefix(b.text, c)),
                             followed);
      }
      // NaN holds the place of a cell without a value, so each row keeps one entry per column and
      // stays aligned with the labels.
      row.push_back(value.present ? value.value : std::numeric_limits<double>::quiet_NaN());
      finite += value.present ? 1 : 0;
    }
  }
  if (finite < 4) return std::nullopt;
  const std::string plain = figures_strip_parenthetical(title);
  FigureContent content;
  // The labels are built from the same `rows` and `columns` lists that ordered the cells; changing
  // one without the other would mislabel the grid.
  content.body = figures_matrix_cells(grid, figures_row_prefix_labels(rows, a.text),
                                      figures_column_prefix_labels(columns, b.text), context.summary);
  content.title = figures_truncate(plain, 50) + " for the prefixes of " + a.name + " and " + b.name;
  content.caption = "Each cell: " + figures_sentence_case(plain) + " for the first letters of " + a.name +
                    " (row, its last letters shown) and of " + b.name +
                    " (column); the bottom-right cell is your full input.";
  return content;
}

}  // namespace

std::optional<FigureContent> figures_prefix_figure(FigureBudget& budget, const FigureContext& context) {
  if (context.tracked.empty()) return std::nullopt;
  const TrackedQuantity& followed = context.tracked.front();
  // Exactly two collected words lead to the grid; any other non-zero number leads to the curve of
  // the first word.
  WordInputCursor cursor{0, 2};
  std::vector<WordInput> words;
  while (std::optional<WordInput> word = figures_next_word_input(cursor, context)) words.push_back(std::move(*word));
  if (words.empty()) return std::nullopt;
  const std::string title = figures_output_axis_title(context.answer_values, followed);
  // The base may be absent. The curve then gives up, while the grid only leaves its last cell
  // empty.
  const TrackedValue base = figures_tracked_value(context.answer_values, followed);
  if (words.size() == 2) return prefix_grid(budget, context, followed, title, base, words[0], words[1]);
  return prefix_curve(budget, context, followed, title, base, words[0]);
}

}  // namespace qv::figures
