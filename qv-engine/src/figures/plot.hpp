// The series plot: curves (with dots for few or discrete points) over a horizontal range, bands
// shaded by labels along the horizontal axis, and one marked point. The vertical range turns
// logarithmic past three decades and is otherwise chosen robustly, so that a few extreme values
// do not flatten the rest (they are drawn outside and clipped). Writes a figure body only.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "figures/frame.hpp"

namespace qv::figures {

// One curve; an absent point breaks it.
struct PlotSeries {
  std::string name;
  std::vector<PlotPoint> points;
};

// A position along the horizontal axis with an optional label; neighbouring marks of equal
// labels form one band. Marks come in increasing order of x.
struct ShadeMark {
  double x = 0.0;
  std::optional<std::string> label;
};

// A ringed point with a text beside it (the user's own answer): the label ("det = 2"), then where
// the point stands (" at A[1,1] = 3") while the two fit 40 characters together.
struct PlotMarker {
  std::optional<std::pair<double, double>> point;
  std::string label;
  std::string place = {};
};

// The marker's text, at most 40 characters and never cut inside a number: the label and its place,
// else the label alone, else the label with its name shortened before its last " = value" (a
// label without one is shortened at its end).
std::string figures_marker_text(const PlotMarker& marker);

// What one plot shows: the curves, the bands, the axis titles, the horizontal range lo..hi, the
// marked point and the headline. With `discrete` (separate samples) the range gets a margin, a
// continuous range is drawn edge to edge; `log_x` allows a logarithmic horizontal axis over a
// positive range.
struct SeriesPlot {
  std::span<const PlotSeries> series;
  std::span<const ShadeMark> marks;
  std::string_view x_title;
  double lo = 0.0;
  double hi = 0.0;
  AxisTitle y_title = AxisTitle("");
  std::optional<PlotMarker> marker;
  std::string_view headline;
  bool discrete = false;
  bool log_x = false;
};

// The whole plot body.
std::string figures_series_plot(const SeriesPlot& plot);

// "qvp-c", "qvp-c2", "qvp-c3", "qvp-c4" and "qvp-d" .. "qvp-d4" by index modulo 4.
std::string figures_curve_class(std::size_t index);
std::string figures_dot_class(std::size_t index);
// "qvp-s" .. "qvp-s4" by index modulo 4.
std::string figures_shade_class(std::size_t index);

}  // namespace qv::figures
