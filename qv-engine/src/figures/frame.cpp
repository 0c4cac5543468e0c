// The plot frame: grid, ticks, frame rectangle, titles, headline, legend and polyline paths.
#include "figures/frame.hpp"

#include <cmath>

#include "figures/labels.hpp"
#include "figures/svg.hpp"
#include "figures/text.hpp"
#include "py/methods.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

// A jump between consecutive points of opposite sign larger than this (60% of the plot height)
// starts a new subpath.
constexpr double kJumpMax = 0.6 * kPlotHeight;
constexpr std::size_t kLegendEntriesMax = 4;

}  // namespace

void figures_write_axes(std::string& body, const std::optional<AxisScale>& x_scale,
                        const std::optional<AxisScale>& y_scale, std::string_view x_title, std::string_view y_title,
                        std::string_view headline) {
  if (x_scale)
    for (double t : figures_axis_ticks(*x_scale)) {
      const std::string x = figures_one_decimal(figures_axis_map(*x_scale, t));
      svg_empty(body, "line", {{"class", "qvp-g"}, {"x1", x}, {"y1", "44"}, {"x2", x}, {"y2", "278"}});
      svg_text_element(body, "text", {{"class", "qvp-t"}, {"x", x}, {"y", "298"}, {"text-anchor", "middle"}},
                       figures_number(t));
    }
  if (y_scale)
    for (double t : figures_axis_ticks(*y_scale)) {
      const double y = figures_axis_map(*y_scale, t);
      const std::string yt = figures_one_decimal(y);
      svg_empty(body, "line", {{"class", "qvp-g"}, {"x1", "96"}, {"y1", yt}, {"x2", "504"}, {"y2", yt}});
      svg_text_element(body, "text",
                       {{"class", "qvp-t"}, {"x", "90"}, {"y", figures_one_decimal(y + 5.0)}, {"text-anchor", "end"}},
                       figures_number(t));
    }
  svg_empty(body, "rect", {{"class", "qvp-f"}, {"x", "96"}, {"y", "44"}, {"width", "408"}, {"height", "234"}});
  if (!x_title.empty())
    svg_text_element(body, "text", {{"class", "qvp-l"}, {"x", "300.0"}, {"y", "326"}, {"text-anchor", "middle"}},
                     figures_truncate(x_title, kHorizontalTitleMax));
  if (!y_title.empty())
    svg_text_element(body, "text",
                     {{"class", "qvp-l"}, {"transform", "translate(16,161.0) rotate(-90)"}, {"text-anchor", "middle"}},
                     figures_truncate(y_title, kVerticalTitleMax));
  figures_write_headline(body, headline);
}

void figures_write_headline(std::string& body, std::string_view headline) {
  if (headline.empty()) return;
  svg_text_element(body, "text", {{"class", "qvp-mt"}, {"x", "96"}, {"y", "20"}}, headline);
}

void figures_write_legend(std::string& body, std::span<const LegendEntry> entries) {
  double x = kPlotRight;
  std::size_t written = 0;
  for (auto it = entries.rbegin(); it != entries.rend() && written < kLegendEntriesMax; ++it) {
    if (it->label.empty()) continue;
    const std::string label = figures_truncate(it->label, kLegendLabelMax);
    const double c = static_cast<double>(unicode::unicode_length(label));
    x -= 7.0 * c + 22.0;
    svg_empty(body, "rect",
              {{"class", it->css_class}, {"x", figures_one_decimal(x)}, {"y", "28"}, {"width", "12"}, {"height", "10"}});
    svg_text_element(body, "text", {{"class", "qvp-lt"}, {"x", figures_one_decimal(x + 16.0)}, {"y", "37"}}, label);
    ++written;
  }
}

std::string figures_polyline_path(std::span<const PlotPoint> points, const AxisScale& x_scale,
                                  const AxisScale& y_scale) {
  std::string d;
  bool pen_down = false;
  double previous_y = 0.0;
  double previous_py = 0.0;
  for (const PlotPoint& p : points) {
    bool drawable = p.has_value() && !(x_scale.log && !(p->first > 0.0)) && !(y_scale.log && !(p->second > 0.0));
    double px = 0.0;
    double py = 0.0;
    if (drawable) {
      px = figures_axis_map(x_scale, p->first);
      py = figures_axis_map(y_scale, p->second);
      drawable = std::isfinite(px) && std::isfinite(py);
    }
    if (!drawable) {
      pen_down = false;
      continue;
    }
    char letter = 'M';
    if (pen_down) letter = previous_y * p->second < 0.0 && std::fabs(py - previous_py) > kJumpMax ? 'M' : 'L';
    d += letter;
    d.append(figures_one_decimal(px)).append(",").append(figures_one_decimal(py)).append(" ");
    pen_down = true;
    previous_y = p->second;
    previous_py = py;
  }
  return std::string(py::str_trim_end(d));
}

}  // namespace qv::figures
