// Axis scales of plotted figures: the mapping from data values to document coordinates, and the
// tick values (1, 2 or 5 times a power of ten; whole decades on a logarithmic axis).
#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qv::figures {

// The plot area of every plotted figure, in document units (y grows downwards).
inline constexpr double kPlotLeft = 96.0;
inline constexpr double kPlotRight = 504.0;
inline constexpr double kPlotTop = 44.0;
inline constexpr double kPlotBottom = 278.0;
inline constexpr double kPlotWidth = kPlotRight - kPlotLeft;
inline constexpr double kPlotHeight = kPlotBottom - kPlotTop;

// One axis: data lo..hi drawn at px_lo..px_hi. A horizontal axis runs 96 -> 504; a vertical one
// 278 -> 44 (decreasing, since y grows downwards).
struct AxisScale {
  double lo = 0.0;
  double hi = 1.0;
  double px_lo = kPlotLeft;
  double px_hi = kPlotRight;
  bool log = false;
  // A value the axis names among its ticks where its ticks are whole numbers past 2^53 (the
  // marked input of a sweep); NaN for none.
  double mark = NAN;
};

// The usual horizontal and vertical axes over lo..hi.
AxisScale figures_horizontal_axis(double lo, double hi, bool log = false);
AxisScale figures_vertical_axis(double lo, double hi, bool log = false);

// The document coordinate of v. Nothing is clamped: outside lo..hi maps outside the axis, and a
// non-positive value on a logarithmic axis maps to a non-finite coordinate (a point that cannot be
// drawn). Finite ends more than the largest float apart map by their halves, so the coordinate of
// a finite value stays finite.
double figures_axis_map(const AxisScale& scale, double v);

// At most 12 tick values in increasing order. Linear: multiples of a nice step near (hi - lo) / 5
// from the first at or above lo up to hi (within 1e-9 steps), accumulated, a tick within that
// tolerance of zero written as zero, the ticks ending where a step no longer moves them; a range
// that is not positive and finite has the one tick lo.
// Logarithmic: the decades inside lo..hi, every stride-th so about six remain, or the geometric
// middle when no decade lies inside.
std::vector<double> figures_axis_ticks(const AxisScale& scale);

// A tick of a linear axis whose ends lie past 2^53, where every float is a whole number: its
// distance from the axis's low end (exact) and its value written out as the whole number it is.
struct WholeTick {
  double offset = 0.0;
  std::string label;
};

// Where the floats near the ends lie further apart than the round step's every multiple is held
// (multiples of 100 near 1e17, where the floats are 16 apart), the ticks of figures_axis_ticks
// would be rounded off their places, unevenly and under labels of 17 digits: there the ticks are
// the step's exact multiples (counted from the mark when it lies on the axis), each at its exact
// place. None for any other axis, which keeps figures_axis_ticks.
std::optional<std::vector<WholeTick>> figures_whole_ticks(const AxisScale& scale);

// Equal-unit axes centred on (cx, cy): the vertical one spans 1.16 times `span`, the horizontal one
// as much as the plot's width holds at the same unit. Ends beyond the float range are the largest
// float; a range that is still empty or not finite is widened by a tenth of its start on each side
// (by 1 when it starts at 0).
std::pair<AxisScale, AxisScale> figures_equal_unit_axes(double cx, double cy, double span);

// lo - m and hi + m for the margin m = share x (hi - lo), lo <= hi finite: where hi - lo passes the
// largest float the margin is taken of the halved range (halving is exact), and ends beyond the
// float range are the largest float, so a range at the top of the floats keeps finite ends.
std::pair<double, double> figures_add_margin(double lo, double hi, double share);

// (lo + hi) / 2, taken of the halves where the sum passes the largest float.
double figures_middle(double lo, double hi);

// Values that differ by less than this share of their size differ by rounding alone (a few units
// in the last place of a converged root): their range is drawn as a flat one.
inline constexpr double kFlatShare = 1e-12;

// The range lo..hi is empty, not finite, or narrower than kFlatShare of its larger end.
bool figures_range_is_flat(double lo, double hi);

// The smallest and largest of the values that are no NaN; (inf, -inf) when there are none.
std::pair<double, double> figures_extent(std::span<const double> values);

}  // namespace qv::figures
