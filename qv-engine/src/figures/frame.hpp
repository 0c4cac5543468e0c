// The frame every plotted figure shares: grid lines and tick labels, the framing rectangle, the
// axis titles, the headline above the plot, the legend at the top right, and the path data of
// polylines through the plot area. Everything is appended to a figure body; every text is escaped.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "figures/axes.hpp"
#include "figures/text.hpp"

namespace qv::figures {

// One legend entry: its label and the style class of its swatch ("qvp-b", "qvp-c2", ...).
struct LegendEntry {
  std::string label;
  std::string css_class;
};

// A vertical axis title and the short name that stands in for it where the title does not fit
// whole: cut to its first words a title may name no quantity or another one ("T…" for "The
// determinant", "The vector u…" for "The vector u - v"), so "det" or "difference" is shown instead.
// Where the short name does not fit either, no title is written. Without a short name the title is
// cut.
struct AxisTitle {
  AxisTitle(std::string_view title) : text(title) {}
  AxisTitle(const std::string& title) : text(title) {}
  AxisTitle(const char* title) : text(title) {}
  AxisTitle(std::string_view title, std::string_view short_title) : text(title), short_name(short_title) {}
  std::string_view text;
  std::string_view short_name;
};

// A point of a polyline in data units; absent is a gap.
using PlotPoint = std::optional<std::pair<double, double>>;

// A legend laid out once for the figure that shows it: the entries with a label, the last four,
// rightmost first, with their labels as shown and the x of each swatch. Each is laid out from x 504
// leftwards at 7 units per character of its label (shortened to 22) plus 22, or its drawn width
// plus 22 where the estimate would run it into its neighbour or past the figure's edge; labels
// that would carry the legend past the figure's left edge are all shortened with "…" until it
// fits. `entries` is whether any were given (a legend of empty labels still follows the axes).
struct LegendLayout {
  std::vector<std::string> css_classes;
  std::vector<std::string> labels;
  std::vector<double> x;
  bool entries = false;

  // The x of its left edge (504 when it shows nothing).
  double left() const;
};
LegendLayout figures_legend_layout(std::span<const LegendEntry> entries);

// Grid lines with their tick labels (horizontal-axis ticks first, each line followed by its label;
// every second, third, ... tick only where neighbouring labels would meet or read the same), the
// frame rectangle (always), the horizontal title (at most 62 characters, shortened further with
// "…" to the figure's width), the rotated vertical title (at most 34, and no longer than leaves
// clear the tick labels long enough to reach it; its short name where it does not fit whole) and
// the headline; empty texts write nothing. With a legend to follow (which the caller writes after
// the axes), a tick label at the plot's very top is kept below the legend's row and a headline
// reaching over the legend stands higher, clear of its labels.
void figures_write_axes(std::string& body, const std::optional<AxisScale>& x_scale,
                        const std::optional<AxisScale>& y_scale, std::string_view x_title, const AxisTitle& y_title,
                        std::string_view headline, const LegendLayout& legend = {});

// The headline above the plot, left-aligned at (96, 20), shortened with "…" to the figure's width,
// after its last whole "name = value" item where it has several; where it reaches over a legend
// whose left edge is legend_left, on 18.5 instead, a third of its size above the legend's labels.
// Nothing for an empty headline.
void figures_write_headline(std::string& body, std::string_view headline, double legend_left = kFigureWidth);

// The box the headline takes where no legend moves it (left, right, top, bottom), with a third of
// the larger of its size and `size` around it: a text of that size keeps out of it.
struct HeadlineRoom {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
};
HeadlineRoom figures_headline_room(std::string_view headline, double size);

// The legend's swatches and labels.
void figures_write_legend(std::string& body, const LegendLayout& legend);

// The d attribute of a polyline: "M" after a gap or at the start, "L" otherwise, except that a
// sign change whose mapped y positions lie more than 60% of the plot height apart starts a new
// subpath (a jump across a pole is not drawn as a near-vertical line). A point that cannot be
// mapped (absent, non-positive on a log axis, non-finite) is a gap.
std::string figures_polyline_path(std::span<const PlotPoint> points, const AxisScale& x_scale,
                                  const AxisScale& y_scale);

}  // namespace qv::figures
