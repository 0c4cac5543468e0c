// Roots in the complex plane: base roots, swept samples, equal-scale range and the drawing.
#include "figures/roots.hpp"

#include <algorithm>
#include <cmath>

#include "figures/axes.hpp"
#include "figures/frame.hpp"
#include "figures/labels.hpp"
#include "figures/order.hpp"
#include "figures/plot.hpp"
#include "figures/svg.hpp"
#include "figures/text.hpp"

namespace qv::figures {
namespace {

// Matches the four curve classes, which repeat by index modulo 4, so no two traced roots share
// one.
constexpr std::size_t kRootOutputsMax = 4;
// Lower bound for the plotted span, so that it stays positive when every point lies at the origin.
constexpr double kTiny = 1e-300;
// The gap between a root's marker and its label.
constexpr double kLabelGap = 9.0;

// A root of the user's own answer, drawn as a marker with a label. It carries its symbol because
// values that do not convert are left out, so its index need not match that of the output list.
struct BaseRoot {
  std::string symbol;
  double re = 0.0;
  double im = 0.0;
};

// The roots found at one swept input value x, with one entry per output in the order of the output
// list; an entry is empty where that output gave no complex value.
struct RootSample {
  double x = 0.0;
  std::vector<std::optional<std::pair<double, double>>> roots;
};

// The marker's radius and the blank kept between it and a label above or below it.
constexpr double kMarkerRadius = 6.0;
constexpr double kMarkerGap = 2.0;

// The i-th root's label beside its marker at (x, y), on the side where it fits (1 + 1e-09i near the
// right edge goes left), shortened on the wider side where it fits neither. One that would reach
// left of the plot, where the vertical axis's tick labels stand, is centred on the marker instead,
// above it in the plot's lower half and below it in the upper one.
void write_root_label(std::string& body, std::string_view text, double x, double y, std::size_t i) {
  // The same style serves for measuring and for drawing, so the widths computed here apply to the
  // text that is written.
  const FigureTextStyle style = figures_text_style("qvp-mt");
  const BesideLabel beside = figures_label_beside(text, style, x, kLabelGap);
  const double width = figures_text_width(beside.text, style);
  // Text anchored at its end grows leftwards, so its left edge is its x minus its width. The width
  // is that of the text after any shortening.
  const bool reaches_ticks = beside.anchor == "end" && beside.x - width < kPlotLeft;
  if (!reaches_ticks) {
    // Each further label moves 16 down, so roots at the same place do not overprint: two at y =
    // 100 get baselines 92 and 108.
    figures_write_beside_label(body, "qvp-mt", beside, figures_one_decimal(y - 8.0 + 16.0 * static_cast<double>(i)));
    return;
  }
  const double right = kFigureWidth - kFigureTextMargin;
  const std::string fitted = figures_fit_width(text, style, right - kPlotLeft);
  const double half = figures_text_width(fitted, style) / 2.0;
  // Keeps the whole text between the plot's left edge and the figure's right margin. The inner max
  // keeps the upper bound from falling below the lower one, which std::clamp requires.
  const double centre = std::clamp(x, kPlotLeft + half, std::max(right - half, kPlotLeft + half));
  // SVG's y grows downwards, so a y beyond the middle lies in the lower half and its label goes
  // above.
  const bool above = y > (kPlotTop + kPlotBottom) / 2.0;
  // Above the marker the text's descent must clear it, below the marker its ascent must, hence the
  // different term in each case.
  const double baseline = above ? y - kMarkerRadius - kMarkerGap - kTextDescent * style.size
                                : y + kMarkerRadius + kMarkerGap + kTextAscent * style.size;
  svg_text_element(body, "text",
                   {{"class", "qvp-mt"},
                    {"x", figures_one_decimal(centre)},
                    {"y", figures_one_decimal(baseline)},
                    {"text-anchor", "middle"}},
                   fitted);
}

// Looks the root up by symbol, so the order of values in a swept answer does not matter. A symbol
// missing from the answer gives no root.
std::optional<std::pair<double, double>> root_of(std::span<const AnswerValue> values, std::string_view symbol) {
  const AnswerValue* v = figures_find_value(values, symbol);
  if (v == nullptr) return std::nullopt;
  return figures_json_complex(v->value);
}

}  // namespace

// Draws the complex values of the answer as markers and, given a candidate input, solves at
// several of its values to trace how each root moves. All points are collected before the axes are
// set up, because the scales depend on them.
std::optional<FigureContent> figures_complex_roots(FigureBudget& budget, const FigureContext& context,
                                                   const SweepSpec* candidate) {
  // An output counts as a root when its value is an object with both "re" and "im"; the first four
  // in answer order are kept.
  std::vector<std::string> outputs;
  for (const AnswerValue& v : context.answer_values)
    if (outputs.size() < kRootOutputsMax && v.value.is_object() && v.value.find("re") != nullptr &&
        v.value.find("im") != nullptr)
      outputs.push_back(v.symbol);
  if (outputs.empty()) return std::nullopt;

  std::vector<BaseRoot> base;
  for (const std::string& s : outputs)
    if (const auto r = root_of(context.answer_values, s)) base.push_back({s, r->first, r->second});

  std::vector<RootSample> samples;
  if (candidate != nullptr) {
    // Takes about 0.3 of the samples left, but at least 9 where that many remain, and never more
    // than 31. With 20 left, 6 is raised to 9; with 65 left it is 19; with 200 left, 60 is cut to
    // 31. The minimum of 2 holds even with nothing left, and the budget check in the loop then
    // stops the solving.
    const std::uint64_t left = figures_samples_left(budget);
    const std::uint64_t n = std::min<std::uint64_t>(
        std::max({static_cast<std::uint64_t>(0.3 * static_cast<double>(left)), std::min<std::uint64_t>(left, 9),
                  std::uint64_t{2}}),
        31);
    const std::vector<double> values = figures_sweep_values(*candidate, static_cast<std::size_t>(n));
    // Visiting the values from coarse to fine leaves the samples spread over the range if the
    // budget ends the loop early. A solve without an outcome costs only its own sample.
    for (std::size_t index : figures_coarse_to_fine_order(values.size())) {
      if (!budget.admits()) break;
      const double x = values[index];
      const std::vector<engine::NamedInput> inputs = figures_inputs_with_sample(context.named_inputs, *candidate, x);
      const std::optional<engine::Outcome> outcome = figures_solve_with_work_limit(budget, inputs);
      if (!outcome) continue;
      const std::vector<AnswerValue> answer = figures_answer_values(budget.pack, budget.key, *outcome);
      RootSample sample{x, {}};
      // One entry is pushed per output, even an empty one, because the paths below index `roots`
      // by output.
      for (const std::string& s : outputs) sample.roots.push_back(root_of(answer, s));
      samples.push_back(std::move(sample));
    }
    // Restores increasing x after the coarse-to-fine visits; otherwise the lines would jump back
    // and forth between samples.
    figures_sort_by_value(samples, [](const RootSample& s) { return s.x; });
  }
  // Regroups the samples into one path per output. Absent roots are skipped, so a line joins the
  // samples on either side, and each stored point can be dereferenced below.
  std::vector<std::vector<PlotPoint>> paths(outputs.size());
  for (const RootSample& s : samples)
    for (std::size_t k = 0; k < outputs.size(); ++k)
      if (s.roots[k]) paths[k].push_back(*s.roots[k]);

  // The unit circle is shown when some answer value has the symbol "radius" or mentions "radius"
  // in its meaning.
  const bool unit_circle = std::ranges::any_of(context.answer_values, [](const AnswerValue& v) {
    return v.meaning.find("radius") != std::string::npos || v.symbol == "radius";
  });
  // The leading zeros keep the origin in view and give the extents something to work on when there
  // are no points.
  std::vector<double> xs{0.0};
  std::vector<double> ys{0.0};
  for (const BaseRoot& r : base) {
    xs.push_back(r.re);
    ys.push_back(r.im);
  }
  for (const auto& path : paths)
    for (const PlotPoint& p : path) {
      xs.push_back(p->first);
      ys.push_back(p->second);
    }
  if (unit_circle) {
    // Brings the whole circle into the range, even when the roots lie well inside it.
    xs.insert(xs.end(), {-1.0, 1.0});
    ys.insert(ys.end(), {-1.0, 1.0});
  }
  const auto [xmin, xmax] = figures_extent(xs);
  const auto [ymin, ymax] = figures_extent(ys);
  // Both axes share the larger extent: reals over 0..3 and imaginaries over -1..1 give a span of 3
  // for each.
  const double span = std::max({xmax - xmin, ymax - ymin, kTiny});
  const auto [x_scale, y_scale] = figures_equal_unit_axes(figures_middle(xmin, xmax), figures_middle(ymin, ymax), span);

  FigureContent content;
  std::string& body = content.body;
  figures_write_axes(body, x_scale, y_scale, "Real part", "Imaginary part", context.summary);
  figures_write_clip_group(body);
  if (unit_circle) {
    const double ox = figures_axis_map(x_scale, 0.0);
    const double oy = figures_axis_map(y_scale, 0.0);
    // The radius is measured along the horizontal axis alone, which suffices because both axes
    // have equal scales.
    const double r = figures_axis_map(x_scale, 1.0) - ox;
    svg_empty(body, "circle",
              {{"class", "qvp-c4"},
               {"stroke-dasharray", "5 4"},
               {"cx", figures_one_decimal(ox)},
               {"cy", figures_one_decimal(oy)},
               {"r", figures_one_decimal(r)}});
  }
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const std::string d = figures_polyline_path(paths[k], x_scale, y_scale);
    if (!d.empty()) svg_empty(body, "path", {{"class", figures_curve_class(k)}, {"d", d}});
  }
  // Closes the clip group before the markers and labels, so these are not cut at the plot's edge
  // and are painted over the lines.
  svg_end(body, "g");
  std::vector<std::string> items;
  for (std::size_t i = 0; i < base.size(); ++i) {
    const double x = figures_axis_map(x_scale, base[i].re);
    const double y = figures_axis_map(y_scale, base[i].im);
    // The same text labels the marker and is listed in the caption, so the two agree.
    const std::string text = base[i].symbol + " = " + figures_format_complex(base[i].re, base[i].im);
    svg_empty(body, "circle",
              {{"class", "qvp-m"}, {"cx", figures_one_decimal(x)}, {"cy", figures_one_decimal(y)}, {"r", "6"}});
    write_root_label(body, text, x, y, i);
    items.push_back(text);
  }
  content.title = candidate != nullptr ? "The roots in the complex plane as " + figures_sweep_label(*candidate) + " varies"
                                       : std::string("The roots in the complex plane");
  std::string caption = "Your inputs give ";
  for (std::size_t i = 0; i < items.size(); ++i) caption += (i > 0 ? ", " : "") + items[i];
  caption += ".";
  if (candidate != nullptr) {
    // The range comes from the same candidate that supplied the swept values.
    const auto [lo, hi] = figures_sweep_range(*candidate);
    caption += " The lines trace each root as " + figures_sweep_label(*candidate) + " runs from " + figures_number(lo) +
               " to " + figures_number(hi) + " (the other inputs as entered).";
  }
  if (unit_circle) caption += " Dashed: the unit circle.";
  content.caption = std::move(caption);
  return content;
}

}  // namespace qv::figures
