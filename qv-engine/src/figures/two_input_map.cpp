// The two-input map: the grid sampled row by row through the budget, its cells between the
// midpoints of neighbouring sample values, the axes over them, the ring and the legend of texts.
#include "figures/two_input_map.hpp"

#include <algorithm>
#include <cmath>

#include "figures/axes.hpp"
#include "figures/bars.hpp"
#include "figures/frame.hpp"
#include "figures/labels.hpp"
#include "figures/text.hpp"
#include "figures/titles.hpp"

namespace qv::figures {
namespace {

struct Cell {
  std::size_t column = 0;
  std::size_t row = 0;
  std::size_t text = 0;  // index into the texts met
};

std::uint64_t integer_sqrt(std::uint64_t n) {
  std::uint64_t root = 0;
  while ((root + 1) * (root + 1) <= n) ++root;
  return root;
}

// The range of the sample values with a 6 percent margin (its ends within the float range); an
// empty one or one with a non-finite end is widened first, by 1 at 0 and otherwise by a tenth of
// its first value.
std::pair<double, double> padded_range(std::span<const double> values) {
  double lo = values.front();
  double hi = values.back();
  if (!(hi > lo) || !std::isfinite(hi) || !std::isfinite(lo)) {
    const double pad = lo == 0.0 ? 1.0 : 0.1 * std::fabs(lo);
    lo -= pad;
    hi += pad;
  }
  return figures_add_margin(lo, hi, 0.06);
}

// The extent of sample i: from the midpoint with its lower neighbour to the midpoint with its upper
// one, the ends mirrored; a single sample is a point.
std::pair<double, double> cell_bounds(std::span<const double> values, std::size_t i) {
  if (values.size() == 1) return {values[0], values[0]};
  const double lower = i == 0 ? values[0] - (values[1] - values[0]) / 2.0 : (values[i - 1] + values[i]) / 2.0;
  const double upper = i + 1 == values.size() ? values[i] + (values[i] - values[i - 1]) / 2.0
                                              : (values[i] + values[i + 1]) / 2.0;
  return {lower, upper};
}

}  // namespace

std::optional<FigureContent> figures_two_input_map(FigureBudget& budget, const FigureContext& context,
                                                   const SweepSpec& first, const SweepSpec& second) {
  const std::uint64_t left = figures_samples_left(budget);
  const std::uint64_t n = std::max<std::uint64_t>(std::min<std::uint64_t>(left, 25), left * 3 / 5);
  const auto side = static_cast<std::size_t>(integer_sqrt(std::min<std::uint64_t>(n, kTwoInputCellsMax)));
  if (side < kTwoInputGridSideMin) return std::nullopt;
  const std::vector<double> xs = figures_thin_evenly(figures_sweep_values(first, side - 1), side);
  const std::vector<double> ys = figures_thin_evenly(figures_sweep_values(second, side - 1), side);
  if (xs.empty() || ys.empty()) return std::nullopt;

  std::vector<std::string> texts;
  std::vector<Cell> cells;
  for (std::size_t r = 0; r < ys.size(); ++r) {
    for (std::size_t c = 0; c < xs.size(); ++c) {
      const std::vector<engine::NamedInput> inputs =
          figures_inputs_with_sample(figures_inputs_with_sample(context.named_inputs, first, xs[c]), second, ys[r]);
      const std::optional<engine::Outcome> outcome = figures_solve_with_work_limit(budget, inputs);
      if (!outcome || !first.label_output) continue;
      const std::vector<AnswerValue> values = figures_answer_values(budget.pack, budget.key, *outcome);
      const AnswerValue* value = figures_find_value(values, *first.label_output);
      if (value == nullptr) continue;
      const std::optional<std::string> text = figures_json_short_text(value->value);
      if (!text) continue;
      auto known = std::find(texts.begin(), texts.end(), *text);
      if (known == texts.end()) {
        // More texts than the palette tells apart: the map would mislead, so there is none.
        if (texts.size() == kTwoInputTextsMax) return std::nullopt;
        texts.push_back(*text);
        known = texts.end() - 1;
      }
      cells.push_back(Cell{c, r, static_cast<std::size_t>(known - texts.begin())});
    }
  }
  if (texts.size() < 2 || cells.size() <= 7) return std::nullopt;

  const auto [x_lo, x_hi] = padded_range(xs);
  const auto [y_lo, y_hi] = padded_range(ys);
  const AxisScale x_scale = figures_horizontal_axis(x_lo, x_hi);
  const AxisScale y_scale = figures_vertical_axis(y_lo, y_hi);
  std::string body;
  for (const Cell& cell : cells) {
    const auto [x0, x1] = cell_bounds(xs, cell.column);
    const auto [y0, y1] = cell_bounds(ys, cell.row);
    const double px0 = std::max(figures_axis_map(x_scale, x0), kPlotLeft);
    const double px1 = std::min(figures_axis_map(x_scale, x1), kPlotRight);
    const double py0 = std::max(figures_axis_map(y_scale, y1), kPlotTop);
    const double py1 = std::min(figures_axis_map(y_scale, y0), kPlotBottom);
    if (!(px1 > px0) || !(py1 > py0)) continue;
    svg_empty(body, "rect",
              {{"class", figures_bar_class(cell.text)},
               {"x", figures_one_decimal(px0)},
               {"y", figures_one_decimal(py0)},
               {"width", figures_one_decimal(px1 - px0)},
               {"height", figures_one_decimal(py1 - py0)}});
  }
  std::vector<LegendEntry> legend;
  for (std::size_t i = 0; i < texts.size(); ++i) legend.push_back(LegendEntry{texts[i], figures_bar_class(i)});
  const LegendLayout legend_layout = figures_legend_layout(legend);
  figures_write_axes(body, x_scale, y_scale, figures_input_axis_title(first), figures_input_axis_title(second),
                     context.summary, legend_layout);
  const std::string cx = figures_one_decimal(figures_axis_map(x_scale, first.current));
  const std::string cy = figures_one_decimal(figures_axis_map(y_scale, second.current));
  svg_empty(body, "circle", {{"class", "qvp-k"}, {"cx", cx}, {"cy", cy}, {"r", "8"}});
  svg_empty(body, "circle", {{"class", "qvp-m"}, {"cx", cx}, {"cy", cy}, {"r", "4"}});
  figures_write_legend(body, legend_layout);

  const std::string label = figures_output_label(context.answer_values, first.label_output.value_or(""));
  FigureContent content;
  content.body = std::move(body);
  content.title = figures_truncate(figures_capitalize(label), 50) + " over " + figures_sweep_label(first) + " and " +
                  figures_sweep_label(second);
  content.caption = figures_capitalize(label) + " for " + std::to_string(cells.size()) + " " +
                    std::to_string(xs.size()) + " x " + std::to_string(ys.size()) + " combinations of " +
                    figures_sweep_label(first) + " and " + figures_sweep_label(second) +
                    " around your inputs (the other inputs as entered); the ring marks your inputs, which give " +
                    figures_output_text(context.answer_values, first.label_output).value_or("") +
                    ". Blank cells admit no answer.";
  return content;
}

}  // namespace qv::figures
