// The bar chart: value axis, bars with their labels, category labels and legend.
#include "figures/bars.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "figures/axes.hpp"
#include "figures/frame.hpp"
#include "figures/labels.hpp"
#include "figures/svg.hpp"
#include "figures/text.hpp"

namespace qv::figures {
namespace {

constexpr double kBarWidthMax = 60.0;
constexpr double kBarHeightMin = 0.5;
// Value labels are written only while bars are wide enough to carry them.
constexpr std::size_t kValueLabelSlotsMax = 16;
constexpr double kValueLabelFloor = 55.0;
// A negative bar that reaches the plot's bottom (a value at the end of the float range, where the
// margin below it is lost) keeps its label clear of the category labels on y 298 below it, by a
// third of the larger size, so that the two do not read as one text.
constexpr double kCategorySize = figures_text_style("qvp-t").size;
constexpr double kValueLabelSize = figures_text_style("qvp-bt").size;
constexpr double kValueLabelCeiling = 298.0 - kTextAscent * kCategorySize - kTextDescent * kValueLabelSize -
                                      std::max(kCategorySize, kValueLabelSize) / 3.0;
// The least blank between two neighbouring value labels.
constexpr double kValueLabelGap = 4.0;
constexpr std::size_t kCategoryLabelsMax = 14;
// Above four decades between the smallest and the largest positive value the axis is logarithmic.
constexpr double kLogRatio = 10000.0;
constexpr double kLogMargin = 1.3;
constexpr double kLinearMargin = 0.06;

bool contains(std::span<const std::size_t> list, std::size_t k) { return std::ranges::find(list, k) != list.end(); }

}  // namespace

std::string figures_bar_class(std::size_t index) {
  static constexpr const char* kClasses[] = {"qvp-b", "qvp-b2", "qvp-b3", "qvp-b4"};
  return kClasses[index % 4];
}

std::string figures_bar_chart(std::span<const std::string> categories, std::span<const BarSeries> series,
                              std::span<const std::size_t> highlight, std::string_view x_title,
                              const AxisTitle& y_title, std::string_view headline) {
  const std::size_t c = categories.size();
  bool any = false;
  double max = -INFINITY;
  double min = INFINITY;
  for (const BarSeries& s : series)
    for (const std::optional<double>& v : s.values)
      if (v) {
        any = true;
        if (!std::isnan(*v)) {
          max = std::max(max, *v);
          min = std::min(min, *v);
        }
      }
  if (c == 0 || !any) return {};
  if (min > max) min = max = 0.0;  // only NaN values

  const bool log = min > 0.0 && max / min > kLogRatio;
  double lo = 0.0;
  double hi = 0.0;
  if (log) {
    hi = kLogMargin * max;
    lo = min / kLogMargin;
  } else {
    double top = std::max(max, 0.0);
    double bottom = std::min(min, 0.0);
    if (!(top > bottom && std::isfinite(top) && std::isfinite(bottom))) {
      const double pad = bottom == 0.0 ? 1.0 : 0.1 * std::fabs(bottom);
      top += pad;
      bottom -= pad;
    }
    std::tie(lo, hi) = figures_add_margin(bottom, top, kLinearMargin);
  }
  const AxisScale y_scale = figures_vertical_axis(lo, hi, log);

  std::vector<LegendEntry> legend;
  if (series.size() >= 2)
    for (std::size_t j = 0; j < series.size(); ++j) legend.push_back({series[j].name, figures_bar_class(j)});
  std::string body;
  const LegendLayout legend_layout = figures_legend_layout(legend);
  figures_write_axes(body, std::nullopt, y_scale, x_title, y_title, headline, legend_layout);

  const std::size_t s_count = std::max<std::size_t>(series.size(), 1);
  const double sc = static_cast<double>(s_count);
  const double slot = kPlotWidth / static_cast<double>(c);
  const double bw = std::min(0.78 * slot / sc, kBarWidthMax);
  const double base = log ? kPlotBottom : figures_axis_map(y_scale, 0.0);
  const bool palette = highlight.empty() || series.size() >= 2;
  const bool value_labels = s_count * c <= kValueLabelSlotsMax;
  // Neighbouring value labels are a bar apart within a group of series, a slot apart otherwise.
  const double label_pitch = s_count >= 2 ? bw : slot;
  const std::size_t stride = std::max<std::size_t>((c + kCategoryLabelsMax - 1) / kCategoryLabelsMax, 1);
  const std::size_t label_length = c < 9 ? 12 : 6;

  for (std::size_t k = 0; k < c; ++k) {
    const double cx = (static_cast<double>(k) + 0.5) * slot + kPlotLeft;
    for (std::size_t j = 0; j < series.size(); ++j) {
      if (k >= series[j].values.size() || !series[j].values[k]) continue;
      const double v = *series[j].values[k];
      if (log && v <= 0.0) continue;
      const double x = cx - sc * bw / 2.0 + static_cast<double>(j) * bw;
      const double y = figures_axis_map(y_scale, v);
      const double top = std::min(y, base);
      const double h = std::fabs(y - base);
      const std::string css = palette ? figures_bar_class(j) : (contains(highlight, k) ? "qvp-b" : "qvp-b4");
      svg_empty(body, "rect",
                {{"class", css},
                 {"x", figures_one_decimal(x)},
                 {"y", figures_one_decimal(top)},
                 {"width", figures_one_decimal(std::max(bw - 1.0, 1.0))},
                 {"height", figures_one_decimal(std::max(h, kBarHeightMin))}});
      const std::string label = value_labels ? figures_number(v) : std::string();
      const double label_width = figures_text_width(label, figures_text_style("qvp-bt"));
      const double centre = x + bw / 2.0;
      // A label wider than the distance to its neighbour's centre would lie on top of it, and one
      // past the figure's edge would be cut: such a label is left out, its bar still drawn.
      if (value_labels && label_width + kValueLabelGap <= label_pitch &&
          figures_centre_inside(centre, label_width) == centre) {
        double baseline = (log || v >= 0.0) ? top - 4.0 : top + h + 13.0;
        baseline = std::clamp(baseline, kValueLabelFloor, kValueLabelCeiling);
        svg_text_element(body, "text",
                         {{"class", "qvp-bt"},
                          {"x", figures_one_decimal(centre)},
                          {"y", figures_one_decimal(baseline)},
                          {"text-anchor", "middle"}},
                         label);
      }
    }
    if (k % stride == 0)
      svg_text_element(body, "text",
                       {{"class", "qvp-t"}, {"x", figures_one_decimal(cx)}, {"y", "298"}, {"text-anchor", "middle"}},
                       figures_truncate(categories[k], label_length));
  }
  figures_write_legend(body, legend_layout);
  return body;
}

std::string figures_bar_chart_one_highlight(std::span<const std::string> categories, const BarSeries& series,
                                            std::optional<std::size_t> highlight, std::string_view x_title,
                                            const AxisTitle& y_title, std::string_view headline) {
  std::vector<std::size_t> list;
  if (highlight) list.push_back(*highlight);
  return figures_bar_chart(categories, std::span(&series, 1), list, x_title, y_title, headline);
}

}  // namespace qv::figures
