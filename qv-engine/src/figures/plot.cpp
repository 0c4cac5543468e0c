// The series plot: scales, bands and their legend, clipped curves and dots, legend and marker.
#include "figures/plot.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "figures/bars.hpp"
#include "figures/svg.hpp"
#include "figures/text.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

constexpr double kLogRatio = 1000.0;
constexpr double kLogMargin = 1.3;
constexpr double kLinearMargin = 0.06;
// The robust range needs more than this many values.
constexpr std::size_t kRobustMin = 9;
constexpr std::size_t kBandRowsMax = 4;
constexpr std::size_t kBandLabelMax = 40;
// The band legend's rows stand at the bottom left, the last on y 270, 16 apart, texts from x 120.
constexpr double kBandLastBaseline = 270.0;
constexpr double kBandRowPitch = 16.0;
constexpr double kBandTextX = 120.0;
constexpr std::size_t kDiscreteDotsMax = 64;
constexpr std::size_t kContinuousDotsMax = 12;
constexpr std::size_t kMarkerLabelMax = 40;
constexpr double kMarkerCharWidth = 9.0;

// Widens an empty, non-finite or flat range by 1 at zero, else a tenth of its low end.
void pad_degenerate(double& low, double& high) {
  if (figures_range_is_flat(low, high)) {
    const double pad = low == 0.0 ? 1.0 : 0.1 * std::fabs(low);
    low -= pad;
    high += pad;
  }
}

void add_margin(double& low, double& high) { std::tie(low, high) = figures_add_margin(low, high, kLinearMargin); }

// 2. The horizontal scale: logarithmic over a positive range when asked for, else linear; a
// discrete or one-point range gets its margin. Its ends are positions that were solved, which the
// floats tell apart however close they lie to each other for their size (720 degrees around an
// angle of 1e15): only a range that is empty or not finite is widened, else its samples would
// all be drawn on one column.
AxisScale horizontal_scale(double lo, double hi, bool discrete, bool log_x) {
  AxisScale x_scale = figures_horizontal_axis(lo, hi);
  if (lo > 0.0 && log_x && hi > lo) {
    x_scale.log = true;
    if (discrete) {
      x_scale.hi = kLogMargin * hi;
      x_scale.lo = lo / kLogMargin;
    }
  } else {
    double a = lo;
    double b = hi;
    if (!(a < b) || !std::isfinite(a) || !std::isfinite(b)) {
      const double pad = a == 0.0 ? 1.0 : 0.1 * std::fabs(a);
      a -= pad;
      b += pad;
    }
    if (discrete || lo == hi) add_margin(a, b);
    x_scale.lo = a;
    x_scale.hi = b;
  }

  return x_scale;
}

// 3. The vertical scale over the values: logarithmic past three decades, else the robust range
// (taking in the marker) padded and given its margin; none without values.
std::optional<AxisScale> vertical_scale(const std::vector<double>& values, const std::optional<PlotMarker>& marker) {
  const bool has_marker = marker && marker->point;
  std::optional<AxisScale> y_scale;
  if (!values.empty()) {
    double max = -INFINITY;
    double min = INFINITY;
    for (double v : values)
      if (!std::isnan(v)) {
        max = std::max(max, v);
        min = std::min(min, v);
      }
    if (min > max) min = max = 0.0;  // only NaN values
    if (min > 0.0 && max / min > kLogRatio) {
      y_scale = figures_vertical_axis(min / kLogMargin, kLogMargin * max, true);
    } else {
      double low = min;
      double high = max;
      if (values.size() > kRobustMin) {
        std::vector<double> sorted = values;
        std::stable_sort(sorted.begin(), sorted.end(), [](double a, double b) { return a < b; });
        const std::size_t n = sorted.size();
        const double p10 = sorted[n / 10];
        const double p90 = sorted[9 * n / 10];
        if (p10 < p90 && max - min > 8.0 * (p90 - p10)) {
          low = std::max(min, p10 - (p90 - p10));
          high = std::min(max, p90 + (p90 - p10));
          if (has_marker && !std::isnan(marker->point->second)) {
            low = std::min(low, marker->point->second);
            high = std::max(high, marker->point->second);
          }
        }
      }
      pad_degenerate(low, high);
      add_margin(low, high);
      y_scale = figures_vertical_axis(low, high);
    }
  }

  return y_scale;
}

// The band legend's swatches stand in a column from x 104, 12 wide, hanging 9 above each row's
// baseline and 10 high.
constexpr double kBandSwatchX = 104.0;
constexpr double kBandSwatchWidth = 12.0;
constexpr double kBandSwatchRise = 9.0;
constexpr double kBandSwatchHeight = 10.0;

double band_legend_baseline(std::size_t rows, std::size_t i) {
  return kBandLastBaseline - kBandRowPitch * static_cast<double>(rows - 1) + kBandRowPitch * static_cast<double>(i);
}

void band_rect(std::string& body, std::size_t index, double x0, double x1, double y0, double y1) {
  if (!(x0 < x1) || !(y0 < y1)) return;
  svg_empty(body, "rect",
            {{"class", figures_shade_class(index)},
             {"x", figures_one_decimal(x0)},
             {"y", figures_plain_number(y0)},
             {"width", figures_one_decimal(x1 - x0)},
             {"height", figures_plain_number(y1 - y0)}});
}

// The blank the band legend's swatches keep around them inside a band.
constexpr double kBandSwatchClearance = 4.0;

// A band over the plot's height, left open around the band legend's swatches, 4 units clear of
// them on every side: a swatch over a band of another colour would read as neither, one flush
// with its own band would merge into it, and a hole no wider than the swatches between their rows
// would read as one more swatch.
void write_band(std::string& body, std::size_t index, double px0, double px1, std::size_t legend_rows) {
  const double column_left = kBandSwatchX - kBandSwatchClearance;
  const double column_right = kBandSwatchX + kBandSwatchWidth + kBandSwatchClearance;
  if (px1 <= column_left || px0 >= column_right) {
    band_rect(body, index, px0, px1, kPlotTop, kPlotBottom);
    return;
  }
  const double swatches_top = band_legend_baseline(legend_rows, 0) - kBandSwatchRise - kBandSwatchClearance;
  const double swatches_bottom = band_legend_baseline(legend_rows, legend_rows - 1) - kBandSwatchRise +
                                 kBandSwatchHeight + kBandSwatchClearance;
  const double mid0 = std::max(px0, column_left);
  const double mid1 = std::min(px1, column_right);
  band_rect(body, index, px0, mid0, kPlotTop, kPlotBottom);
  band_rect(body, index, mid0, mid1, kPlotTop, swatches_top);
  band_rect(body, index, mid0, mid1, swatches_bottom, kPlotBottom);
  band_rect(body, index, mid1, px1, kPlotTop, kPlotBottom);
}

// 4. Bands of equal labels, shaded across the plot's height; returns the distinct labels in order.
std::vector<std::string> write_bands(std::string& body, std::span<const ShadeMark> marks, const AxisScale& x_scale) {
  std::vector<std::string> labels;
  for (const ShadeMark& mark : marks)
    if (mark.label && std::ranges::find(labels, *mark.label) == labels.end()) labels.push_back(*mark.label);
  const std::size_t legend_rows = std::min(labels.size(), kBandRowsMax);
  labels.clear();
  for (std::size_t m = 0; m < marks.size();) {
    if (!marks[m].label) {
      ++m;
      continue;
    }
    const std::string& label = *marks[m].label;
    std::size_t e = m + 1;
    while (e < marks.size() && marks[e].label && *marks[e].label == label) ++e;
    std::size_t index = std::ranges::find(labels, label) - labels.begin();
    if (index == labels.size()) labels.push_back(label);
    const double start = m == 0 ? marks[m].x : (marks[m - 1].x + marks[m].x) / 2.0;
    const double end = e < marks.size() ? (marks[e - 1].x + marks[e].x) / 2.0 : marks[e - 1].x;
    const double px0 = std::max(figures_axis_map(x_scale, start), kPlotLeft);
    const double px1 = std::min(figures_axis_map(x_scale, end), kPlotRight);
    if (px0 < px1) write_band(body, index, px0, px1, legend_rows);
    m = e;
  }
  return labels;
}

// 5. The band legend, bottom left: at most four rows; returns how many were written.
std::size_t write_band_legend(std::string& body, const std::vector<std::string>& labels) {
  const std::size_t rows = std::min(labels.size(), kBandRowsMax);
  for (std::size_t i = 0; i < rows; ++i) {
    const double baseline = band_legend_baseline(rows, i);
    svg_empty(body, "rect",
              {{"class", figures_shade_class(i)},
               {"x", figures_plain_number(kBandSwatchX)},
               {"y", figures_one_decimal(baseline - kBandSwatchRise)},
               {"width", figures_plain_number(kBandSwatchWidth)},
               {"height", figures_plain_number(kBandSwatchHeight)}});
    svg_text_element(body, "text", {{"class", "qvp-lt"}, {"x", "120"}, {"y", figures_one_decimal(baseline)}},
                     figures_truncate(labels[i], kBandLabelMax));
  }
  return rows;
}

// 7. The curves and their dots, clipped to the plot area, then the legend of two or more series;
// returns the centres of the dots drawn.
std::vector<std::pair<double, double>> write_curves(std::string& body, std::span<const PlotSeries> series,
                                                    const AxisScale& x_scale, const AxisScale& y_scale, bool discrete,
                                                    const LegendLayout& legend) {
  std::vector<std::pair<double, double>> centres;
  figures_write_clip_group(body);
  for (std::size_t j = 0; j < series.size(); ++j) {
    const PlotSeries& s = series[j];
    const std::string d = figures_polyline_path(s.points, x_scale, y_scale);
    if (!d.empty()) svg_empty(body, "path", {{"class", figures_curve_class(j)}, {"d", d}});
    std::size_t present = 0;
    for (const PlotPoint& p : s.points) present += p.has_value();
    std::size_t dots = 0;
    if (discrete)
      dots = std::min(present, kDiscreteDotsMax);
    else if (present <= kContinuousDotsMax)
      dots = present;
    for (const PlotPoint& p : s.points) {
      if (dots == 0) break;
      if (!p) continue;
      --dots;
      if (y_scale.log && p->second <= 0.0) continue;
      const double px = figures_axis_map(x_scale, p->first);
      const double py = figures_axis_map(y_scale, p->second);
      if (!std::isfinite(px) || !std::isfinite(py)) continue;
      centres.emplace_back(px, py);
      svg_empty(body, "circle",
                {{"class", figures_dot_class(j)},
                 {"cx", figures_one_decimal(px)},
                 {"cy", figures_one_decimal(py)},
                 {"r", "3"}});
    }
  }
  svg_end(body, "g");
  figures_write_legend(body, legend);
  return centres;
}

// Where the marker's label goes: its anchor point and anchor.
struct MarkerPlace {
  double x = 0.0;
  double y = 0.0;
  std::string_view anchor;
};

double label_left(const MarkerPlace& place, double width) {
  return place.anchor == "start" ? place.x : place.anchor == "end" ? place.x - width : place.x - width / 2.0;
}

// Over the band legend at the bottom left, or closer to its rows than a third of the label's size
// (so near that the two read as one text), the label goes above them, that far clear.
void keep_off_band_legend(MarkerPlace& place, double width, const std::vector<std::string>& labels, std::size_t rows) {
  if (rows == 0) return;
  const FigureTextStyle style = figures_text_style("qvp-mt");
  const FigureTextStyle legend_style = figures_text_style("qvp-lt");
  const double gap = std::max(style.size, legend_style.size) / 3.0;
  const double left = label_left(place, width);
  const double rows_top =
      kBandLastBaseline - kBandRowPitch * static_cast<double>(rows - 1) - kTextAscent * legend_style.size;
  double rows_right = 0.0;
  for (std::size_t i = 0; i < rows; ++i)
    rows_right =
        std::max(rows_right, kBandTextX + figures_text_width(figures_truncate(labels[i], kBandLabelMax), legend_style));
  if (left < rows_right + gap && place.y + kTextDescent * style.size > rows_top - gap)
    place.y = std::min(place.y, rows_top - gap - kTextDescent * style.size);
}

// Whether the label at `place` comes within `reach` of one of the points.
bool covers_a_point(const MarkerPlace& place, double width, std::span<const std::pair<double, double>> points,
                    double reach) {
  const double size = figures_text_style("qvp-mt").size;
  const double left = label_left(place, width);
  const double top = place.y - kTextAscent * size;
  const double bottom = place.y + kTextDescent * size;
  return std::ranges::any_of(points, [&](const std::pair<double, double>& d) {
    return d.first + reach > left && d.first - reach < left + width && d.second + reach > top &&
           d.second - reach < bottom;
  });
}

// The label 10 right of the marker and 10 above it (22 below near the top), or left of it where the
// right has no room, or centred where neither side has. One that would cover a dot of the curves
// takes the nearest place inside the plot that covers neither a dot nor the marker: the other side
// or centred on the marker, at the other height, then at heights further and further away; where
// every place covers one, the first is kept.
MarkerPlace marker_place(double px, double py, double width, const std::vector<std::string>& labels, std::size_t rows,
                         std::span<const std::pair<double, double>> dots) {
  // A dot's radius with a unit to spare, the marker's ring likewise, and the step of the heights.
  constexpr double kDotReach = 4.0;
  constexpr double kMarkerReach = 8.0;
  constexpr double kHeightStep = 4.0;
  const double size = figures_text_style("qvp-mt").size;
  std::vector<std::pair<double, std::string_view>> sides;
  const bool right = px + 10.0 + width <= kPlotRight;
  const bool left = px - 10.0 - width >= kPlotLeft;
  if (right) sides.emplace_back(px + 10.0, "start");
  if (left) sides.emplace_back(px - 10.0, "end");
  const double lo_x = kPlotLeft + width / 2.0;
  const double hi_x = kPlotRight - width / 2.0;
  if (!right && !left) sides.emplace_back(lo_x <= hi_x ? std::clamp(300.0, lo_x, hi_x) : 300.0, "middle");
  else if (lo_x <= hi_x) sides.emplace_back(std::clamp(px, lo_x, hi_x), "middle");
  const double first = py < 74.0 ? py + 22.0 : py - 10.0;
  std::vector<double> heights{first, py < 74.0 ? py - 10.0 : py + 22.0};
  for (double y = kPlotTop + kTextAscent * size; y <= kPlotBottom - kTextDescent * size; y += kHeightStep)
    heights.push_back(y);
  std::stable_sort(heights.begin() + 2, heights.end(),
                   [&](double a, double b) { return std::fabs(a - first) < std::fabs(b - first); });
  const std::pair<double, double> ring[] = {{px, py}};
  MarkerPlace kept{sides[0].first, first, sides[0].second};
  keep_off_band_legend(kept, width, labels, rows);
  if (!covers_a_point(kept, width, dots, kDotReach)) return kept;
  for (const double y : heights)
    for (const auto& [x, anchor] : sides) {
      MarkerPlace place{x, y, anchor};
      keep_off_band_legend(place, width, labels, rows);
      const bool inside = place.y - kTextAscent * size >= kPlotTop && place.y + kTextDescent * size <= kPlotBottom;
      if (inside && !covers_a_point(place, width, dots, kDotReach) && !covers_a_point(place, width, ring, kMarkerReach))
        return place;
    }
  return kept;
}

// The marker, ringed, with its label beside it where the plot has room, kept off the band legend
// and off the dots of the curves.
void write_marker(std::string& body, const PlotMarker& marker, const AxisScale& x_scale, const AxisScale& y_scale,
                  const std::vector<std::string>& labels, std::size_t rows,
                  std::span<const std::pair<double, double>> dots) {
  const double px = figures_axis_map(x_scale, marker.point->first);
  const double py = figures_axis_map(y_scale, marker.point->second);
  const std::string label = figures_marker_text(marker);
  const double width = kMarkerCharWidth * static_cast<double>(unicode::unicode_length(label));
  const MarkerPlace place = marker_place(px, py, width, labels, rows, dots);
  const double tx = place.x;
  const double ty = place.y;
  const std::string_view anchor = place.anchor;
  svg_empty(body, "circle",
            {{"class", "qvp-m"}, {"cx", figures_one_decimal(px)}, {"cy", figures_one_decimal(py)}, {"r", "6"}});
  svg_text_element(body, "text",
                   {{"class", "qvp-mt"},
                    {"x", figures_one_decimal(tx)},
                    {"y", figures_one_decimal(ty)},
                    {"text-anchor", anchor}},
                   label);
}

}  // namespace

std::string figures_marker_text(const PlotMarker& marker) {
  const auto length = [](std::string_view text) { return unicode::unicode_length(text); };
  if (length(marker.label) + length(marker.place) <= kMarkerLabelMax) return marker.label + marker.place;
  if (length(marker.label) <= kMarkerLabelMax) return marker.label;
  // The value after the last " = " stays whole; its name gives up what does not fit.
  constexpr std::string_view kEquals = " = ";
  constexpr std::size_t kShortNameMin = 4;
  const std::size_t at = marker.label.rfind(kEquals);
  if (at == std::string::npos || length(marker.label.substr(at)) + kShortNameMin > kMarkerLabelMax)
    return figures_truncate(marker.label, kMarkerLabelMax);
  const std::string_view value = std::string_view(marker.label).substr(at);
  return figures_truncate(marker.label.substr(0, at), kMarkerLabelMax - length(value)) + std::string(value);
}

std::string figures_curve_class(std::size_t index) {
  static constexpr const char* kClasses[] = {"qvp-c", "qvp-c2", "qvp-c3", "qvp-c4"};
  return kClasses[index % 4];
}

std::string figures_dot_class(std::size_t index) {
  static constexpr const char* kClasses[] = {"qvp-d", "qvp-d2", "qvp-d3", "qvp-d4"};
  return kClasses[index % 4];
}

std::string figures_shade_class(std::size_t index) {
  static constexpr const char* kClasses[] = {"qvp-s", "qvp-s2", "qvp-s3", "qvp-s4"};
  return kClasses[index % 4];
}

std::string figures_series_plot(const SeriesPlot& plot) {
  // 1. The values of the vertical axis.
  std::vector<double> values;
  for (const PlotSeries& s : plot.series)
    for (const PlotPoint& p : s.points)
      if (p) values.push_back(p->second);
  const std::optional<PlotMarker>& marker = plot.marker;
  const bool has_marker = marker && marker->point;
  if (has_marker) values.push_back(marker->point->second);

  AxisScale x_scale = horizontal_scale(plot.lo, plot.hi, plot.discrete, plot.log_x);
  if (has_marker) x_scale.mark = marker->point->first;
  const std::optional<AxisScale> y_scale = vertical_scale(values, marker);
  std::string body;
  const std::vector<std::string> labels = write_bands(body, plot.marks, x_scale);
  const std::size_t rows = write_band_legend(body, labels);

  // 6. The frame.
  std::vector<LegendEntry> legend;
  if (plot.series.size() >= 2)
    for (std::size_t j = 0; j < plot.series.size(); ++j) legend.push_back({plot.series[j].name, figures_bar_class(j)});
  const LegendLayout legend_layout = figures_legend_layout(legend);
  figures_write_axes(body, x_scale, y_scale, plot.x_title, plot.y_title, plot.headline, legend_layout);
  if (!y_scale) return body;

  const std::vector<std::pair<double, double>> dots =
      write_curves(body, plot.series, x_scale, *y_scale, plot.discrete, legend_layout);
  if (has_marker && !(y_scale->log && marker->point->second <= 0.0))
    write_marker(body, *marker, x_scale, *y_scale, labels, rows, dots);
  return body;
}

}  // namespace qv::figures
