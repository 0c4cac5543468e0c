// The plot frame: grid, ticks, frame rectangle, titles, headline, legend and polyline paths.
#include "figures/frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "figures/labels.hpp"
#include "figures/svg.hpp"
#include "figures/text.hpp"
#include "num/float_text.hpp"
#include "py/methods.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

// The frame's places, in document units (y grows downwards): horizontal tick labels stand on
// y 298 under the plot, vertical ones end at x 90 a little below their tick, the horizontal title
// stands on y 326 centred on the plot, the vertical one runs up x 16 centred on y 161, the
// headline stands on y 20 from the plot's left edge, and the legend's 12 x 10 swatches hang from
// y 28 with their labels on y 37.
constexpr double kHorizontalTickBaseline = 298.0;
constexpr double kVerticalTickDrop = 5.0;
constexpr double kHorizontalTitleX = 300.0;
constexpr double kHorizontalTitleBaseline = 326.0;
constexpr double kVerticalTitleX = 16.0;
constexpr double kVerticalTitleCentre = 161.0;
constexpr double kHeadlineBaseline = 20.0;
constexpr double kLegendSwatchTop = 28.0;
constexpr double kLegendSwatchWidth = 12.0;
constexpr double kLegendSwatchHeight = 10.0;
constexpr double kLegendBaseline = 37.0;

// A jump between consecutive points of opposite sign larger than this (60% of the plot height)
// starts a new subpath.
constexpr double kJumpMax = 0.6 * kPlotHeight;
constexpr std::size_t kLegendEntriesMax = 4;
// The vertical title runs up the left edge centred at y 161, so it has the room of a text centred
// there on an axis as long as the figure is high.
constexpr double kVerticalTitleRoom = 2.0 * (kVerticalTitleCentre - kFigureTextMargin);

// The faces of the frame's texts: tick labels, axis titles, the headline and the legend's labels.
constexpr double kTickSize = figures_text_style("qvp-t").size;
constexpr double kTitleSize = figures_text_style("qvp-l").size;
constexpr double kHeadlineSize = figures_text_style("qvp-mt").size;
constexpr double kLegendSize = figures_text_style("qvp-lt").size;
// Two texts of different kinds keep a third of the larger one's size apart, so that neither reads
// as part of the other: the vertical title from the tick labels, the tick labels from the legend's
// labels, the headline from the legend.
constexpr double kTitleGap = std::max(kTitleSize, kTickSize) / 3.0;
constexpr double kTickLegendGap = std::max(kTickSize, kLegendSize) / 3.0;
constexpr double kHeadlineLegendGap = std::max(kHeadlineSize, kLegendSize) / 3.0;
// A headline over the legend's labels (on y 37) stands this high: a third of its size above their
// tops, rounded down to a tenth.
constexpr double kHeadlineOverLegendBaseline = 18.5;
static_assert(kHeadlineOverLegendBaseline + kTextDescent * kHeadlineSize + kHeadlineLegendGap <=
              kLegendBaseline - kTextAscent * kLegendSize);
// Vertical tick labels end at x 90; the rotated vertical title's glyphs reach from x 16 up to its
// ascent to the left and its descent to the right, and centre on y 161.
constexpr double kVerticalTickRight = 90.0;
constexpr double kVerticalTitleRight = kVerticalTitleX + kTextDescent * kTitleSize;
constexpr double kVerticalTickBaselineMin =
    kLegendBaseline + kTextDescent * kLegendSize + kTickLegendGap + kTextAscent * kTickSize;

// The legend runs leftwards from the plot's right edge and must end inside the figure.
constexpr double kLegendRoom = kPlotRight - kFigureTextMargin;

// An entry is laid out at 7 units a character of its label plus 22 (a 12-unit swatch, a 4-unit gap
// and 6 units of spacing). Wide letters ("w", "m") can pass that estimate: a label whose drawn width
// would reach the next entry's swatch, or the figure's edge after the rightmost entry, takes its
// drawn width plus the same 22 instead.
constexpr double kLegendCharWidth = 7.0;
constexpr double kLegendEntryExtra = 22.0;
constexpr double kLegendTextOffset = 16.0;
// The least blank kept between a label and the next entry's swatch.
constexpr double kLegendLabelGap = 2.0;

double entry_width(std::string_view label, bool rightmost) {
  const double estimate = kLegendCharWidth * static_cast<double>(unicode::unicode_length(label)) + kLegendEntryExtra;
  const double drawn = figures_text_width(label, figures_text_style("qvp-lt"));
  const double room = rightmost ? estimate - kLegendTextOffset + (kFigureWidth - kFigureTextMargin - kPlotRight)
                                : estimate - kLegendTextOffset - kLegendLabelGap;
  return drawn <= room ? estimate : drawn + kLegendEntryExtra;
}

// The labels' widths laid out from the rightmost (the first) leftwards.
double legend_width(const std::vector<std::string>& labels) {
  double width = 0.0;
  for (std::size_t k = 0; k < labels.size(); ++k) width += entry_width(labels[k], k == 0);
  return width;
}

// The label of at most n characters ending in "…" (back) or starting with it (front).
std::string shortened(std::string_view label, std::size_t n, bool front) {
  const std::size_t length = unicode::unicode_length(label);
  if (length <= n) return std::string(label);
  std::size_t at = 0;
  if (!front) {
    for (std::size_t kept = 0; kept < n - 1; ++kept) at += unicode::unicode_decode(label.substr(at)).length;
    return std::string(py::str_trim_end(label.substr(0, at))) + "…";
  }
  for (std::size_t skipped = 0; skipped < length - (n - 1); ++skipped) at += unicode::unicode_decode(label.substr(at)).length;
  return "…" + std::string(label.substr(at));
}

bool all_distinct(const std::vector<std::string>& labels) {
  for (std::size_t i = 0; i < labels.size(); ++i)
    for (std::size_t j = i + 1; j < labels.size(); ++j)
      if (labels[i] == labels[j]) return false;
  return true;
}

// Labels too long for the legend's room, all shortened to the longest common length that fits:
// each cut at its end, unless that makes two of them the same (coefficients[1] ... [4]), when
// each keeps its end instead.
std::vector<std::string> fitted_legend_labels(const std::vector<std::string>& labels) {
  std::vector<std::string> fitted = labels;
  for (std::size_t n = kLegendLabelMax - 1; n >= 2; --n) {
    for (const bool front : {false, true}) {
      for (std::size_t k = 0; k < labels.size(); ++k) fitted[k] = shortened(labels[k], n, front);
      if (all_distinct(fitted) || front) break;
    }
    if (legend_width(fitted) <= kLegendRoom) break;
  }
  return fitted;
}

// The least blank between two neighbouring tick labels of the horizontal axis: a third of their
// size, closer than which "2e-310 3e-310" reads as one text.
constexpr double kTickLabelGap = kTickSize / 3.0;

struct Tick {
  double position;  // where its grid line is drawn
  double centre;    // where its label is centred (the horizontal axis) or its baseline sits less 5
  double width;
  std::string label;
  double size = kTickSize;  // the label's size: smaller only where it would not fit left of the plot
  bool labelled = true;     // false where the label is left out at the plot's lower left corner
};

// A vertical tick label ends at x 90, so it has the room from there to the figure's margin. One
// longer (-4.0028e+09 names its tick among others 1e5 apart) is written smaller, to a tenth, as
// far as makes it fit.
constexpr double kVerticalTickRoom = kVerticalTickRight - kFigureTextMargin;

void fit_vertical_tick(Tick& tick) {
  if (tick.width <= kVerticalTickRoom) return;
  tick.size = std::floor(10.0 * kTickSize * kVerticalTickRoom / tick.width) / 10.0;
  FigureTextStyle style = figures_text_style("qvp-t");
  style.size = tick.size;
  tick.width = figures_text_width(tick.label, style);
}

// A linear tick's label: its value to a thousandth of the step between ticks, so that ticks a few
// units apart near 1e9 read as different numbers, each the one at its place. Among the subnormals
// a thousandth of the step is finer than the floats themselves (a step of 2e-321 is held as
// 2.001e-321, five of them as 1.0005e-320): there a label names its tick to the nearest float,
// with as few digits as do that.
std::string tick_label(double t, double step) {
  if (t == 0.0 || !(std::fabs(t) < std::numeric_limits<double>::min())) return figures_number_within(t, step * 1e-3);
  const double resolution = std::max(step * 1e-3, std::numeric_limits<double>::denorm_min());
  for (unsigned digits = 1; digits < kFigureDigits; ++digits) {
    std::string text = num::num_format_sig(digits, t);
    if (std::fabs(std::strtod(text.c_str(), nullptr) - t) <= resolution) return text;
  }
  return figures_number_within(t, resolution);
}

// The ticks of an axis that can be read: every stride-th from the first, for the least stride at
// which neighbouring labels differ and leave room between them. Long labels (1.235e-200) at a
// dozen ticks would run into each other, and ticks closer than 4 significant digits tell apart
// (near 1e15) would repeat one label.
std::vector<Tick> readable_ticks(const AxisScale& scale, bool horizontal) {
  const FigureTextStyle style = figures_text_style("qvp-t");
  std::vector<Tick> all;
  const auto add = [&](double position, std::string label) {
    const double width = figures_text_width(label, style);
    // Centred on its tick, moved in where the plot's end would put it past the figure's edge.
    all.push_back({position, horizontal ? figures_centre_inside(position, width) : position, width, std::move(label)});
    if (!horizontal) fit_vertical_tick(all.back());
  };
  // The tick that names the mark is kept whatever the stride.
  std::size_t kept_first = 0;
  if (const std::optional<std::vector<WholeTick>> whole = figures_whole_ticks(scale)) {
    const double span = scale.hi - scale.lo;
    for (const WholeTick& t : *whole) {
      const double position = scale.px_lo + t.offset / span * (scale.px_hi - scale.px_lo);
      // Labels of 18 digits moved in from the plot's end would crowd the next one: a tick whose
      // label does not fit centred on it is left out instead.
      const double half = figures_text_width(t.label, style) / 2.0;
      if (horizontal && (position - half < kFigureTextMargin || position + half > kFigureWidth - kFigureTextMargin))
        continue;
      if (std::isfinite(scale.mark) && t.offset == scale.mark - scale.lo) kept_first = all.size();
      add(position, t.label);
    }
  } else {
    const std::vector<double> ticks = figures_axis_ticks(scale);
    double step = INFINITY;
    for (std::size_t i = 1; i < ticks.size(); ++i) step = std::min(step, std::fabs(ticks[i] - ticks[i - 1]));
    for (const double t : ticks) add(figures_axis_map(scale, t), scale.log ? figures_number(t) : tick_label(t, step));
  }
  const auto apart = [&](const Tick& a, const Tick& b) {
    if (a.label == b.label) return false;
    const double distance = std::fabs(b.centre - a.centre);
    return horizontal ? distance >= (a.width + b.width) / 2.0 + kTickLabelGap : distance >= style.size;
  };
  std::size_t stride = 1;
  while (stride < all.size()) {
    bool readable = true;
    for (std::size_t i = kept_first % stride + stride; i < all.size() && readable; i += stride)
      readable = apart(all[i - stride], all[i]);
    if (readable) break;
    ++stride;
  }
  std::vector<Tick> kept;
  for (std::size_t i = kept_first % stride; i < all.size(); i += stride) kept.push_back(std::move(all[i]));
  return kept;
}

// The baseline of a vertical tick's label: a little below its tick, and under a legend below the
// legend's row.
double vertical_tick_baseline(const Tick& tick, bool legend) {
  return legend ? std::max(tick.position + kVerticalTickDrop, kVerticalTickBaselineMin)
                : tick.position + kVerticalTickDrop;
}

// At the plot's lower left corner the first horizontal tick's label and the lowest vertical one's
// meet where both ticks lie near the corner ("-1" under the plot's left edge, "1e-300" at its
// bottom): closer than a third of their size they read as one text. The label of the axis with
// more labels is left out there (the vertical one's where they have as many), its grid line kept.
void clear_lower_left_corner(std::vector<Tick>& x_ticks, std::vector<Tick>& y_ticks, bool legend) {
  if (x_ticks.empty() || y_ticks.empty()) return;
  Tick& across = x_ticks.front();
  Tick& up = y_ticks.front();
  const double across_left = across.centre - across.width / 2.0;
  const double across_top = kHorizontalTickBaseline - kTextAscent * kTickSize;
  const double up_bottom = vertical_tick_baseline(up, legend) + kTextDescent * up.size;
  const double gap = std::max(kTickSize, up.size) / 3.0;
  if (across_left - gap >= kVerticalTickRight || up_bottom + gap <= across_top) return;
  (x_ticks.size() > y_ticks.size() ? across : up).labelled = false;
}

}  // namespace

double LegendLayout::left() const { return x.empty() ? kPlotRight : x.back(); }

LegendLayout figures_legend_layout(std::span<const LegendEntry> entries) {
  LegendLayout layout;
  layout.entries = !entries.empty();
  for (auto it = entries.rbegin(); it != entries.rend() && layout.labels.size() < kLegendEntriesMax; ++it) {
    if (it->label.empty()) continue;
    layout.css_classes.push_back(it->css_class);
    layout.labels.push_back(figures_truncate(it->label, kLegendLabelMax));
  }
  if (legend_width(layout.labels) > kLegendRoom) layout.labels = fitted_legend_labels(layout.labels);
  double x = kPlotRight;
  for (std::size_t k = 0; k < layout.labels.size(); ++k) {
    x -= entry_width(layout.labels[k], k == 0);
    layout.x.push_back(x);
  }
  return layout;
}

void figures_write_axes(std::string& body, const std::optional<AxisScale>& x_scale,
                        const std::optional<AxisScale>& y_scale, std::string_view x_title, const AxisTitle& y_title,
                        std::string_view headline, const LegendLayout& legend_layout) {
  const bool legend = legend_layout.entries;
  const std::string left = figures_plain_number(kPlotLeft);
  const std::string right = figures_plain_number(kPlotRight);
  const std::string top = figures_plain_number(kPlotTop);
  const std::string bottom = figures_plain_number(kPlotBottom);
  const std::string tick_baseline = figures_plain_number(kHorizontalTickBaseline);
  const std::string tick_right = figures_plain_number(kVerticalTickRight);
  std::vector<Tick> x_ticks = x_scale ? readable_ticks(*x_scale, true) : std::vector<Tick>();
  std::vector<Tick> y_ticks = y_scale ? readable_ticks(*y_scale, false) : std::vector<Tick>();
  clear_lower_left_corner(x_ticks, y_ticks, legend);
  for (const Tick& tick : x_ticks) {
    const std::string x = figures_one_decimal(tick.position);
    svg_empty(body, "line",
              {{"class", "qvp-g"}, {"x1", x}, {"y1", top}, {"x2", x}, {"y2", bottom}});
    if (!tick.labelled) continue;
    svg_text_element(body, "text",
                     {{"class", "qvp-t"},
                      {"x", tick.centre == tick.position ? x : figures_one_decimal(tick.centre)},
                      {"y", tick_baseline},
                      {"text-anchor", "middle"}},
                     tick.label);
  }
  // The vertical title runs up x 16 centred at y 161; a tick label long enough to reach it
  // (-1.235e+200) keeps it shorter, to the room between the nearest such labels above and below y 161.
  double y_title_room = kVerticalTitleRoom;
  for (const Tick& tick : y_ticks) {
    const std::string yt = figures_one_decimal(tick.position);
    svg_empty(body, "line", {{"class", "qvp-g"}, {"x1", left}, {"y1", yt}, {"x2", right}, {"y2", yt}});
    if (!tick.labelled) continue;
    // A label at the plot's very top would rise into the legend's row, which may reach this far
    // left: under a legend it is kept below that row.
    const double baseline = vertical_tick_baseline(tick, legend);
    if (tick.size == kTickSize)
      svg_text_element(body, "text",
                       {{"class", "qvp-t"}, {"x", tick_right}, {"y", figures_one_decimal(baseline)}, {"text-anchor", "end"}},
                       tick.label);
    else
      svg_text_element(body, "text",
                       {{"class", "qvp-t"},
                        {"x", tick_right},
                        {"y", figures_one_decimal(baseline)},
                        {"text-anchor", "end"},
                        {"font-size", figures_plain_number(tick.size)}},
                       tick.label);
    if (kVerticalTickRight - tick.width < kVerticalTitleRight + kTitleGap) {
      const double top = baseline - kTextAscent * tick.size;
      const double bottom = baseline + kTextDescent * tick.size;
      const double clear = top > kVerticalTitleCentre ? top - kVerticalTitleCentre
                           : bottom < kVerticalTitleCentre ? kVerticalTitleCentre - bottom
                                                           : 0.0;
      y_title_room = std::min(y_title_room, 2.0 * (clear - kTitleGap));
    }
  }
  svg_empty(body, "rect",
            {{"class", "qvp-f"}, {"x", left}, {"y", top}, {"width", figures_plain_number(kPlotWidth)},
             {"height", figures_plain_number(kPlotHeight)}});
  if (!x_title.empty())
    svg_text_element(body, "text",
                     {{"class", "qvp-l"},
                      {"x", figures_one_decimal(kHorizontalTitleX)},
                      {"y", figures_plain_number(kHorizontalTitleBaseline)},
                      {"text-anchor", "middle"}},
                     figures_fit_width(figures_truncate(x_title, kHorizontalTitleMax), figures_text_style("qvp-l"),
                                       figures_room_at(kHorizontalTitleX, "middle")));
  const FigureTextStyle title_style = figures_text_style("qvp-l");
  std::string vertical = figures_truncate(y_title.text, kVerticalTitleMax);
  if (!y_title.short_name.empty() && figures_text_width(vertical, title_style) > y_title_room) {
    vertical = figures_truncate(y_title.short_name, kVerticalTitleMax);
    // Where not even the short name fits between the tick labels, the title is left out: a lone
    // "…" or "d…" names nothing, and the caption names the quantity.
    if (figures_text_width(vertical, title_style) > y_title_room) vertical.clear();
  }
  if (!vertical.empty() && y_title_room >= figures_text_width("…", title_style))
    svg_text_element(body, "text",
                     {{"class", "qvp-l"},
                      {"transform", "translate(" + figures_plain_number(kVerticalTitleX) + "," +
                                        figures_one_decimal(kVerticalTitleCentre) + ") rotate(-90)"},
                      {"text-anchor", "middle"}},
                     figures_fit_width(vertical, title_style, y_title_room));
  figures_write_headline(body, headline, legend ? legend_layout.left() : kFigureWidth);
}

namespace {

// A headline of "name = value" items too wide for its room ends after its last whole item, so that
// no name stands there without its value; a first item too wide alone is cut inside its value.
std::string fitted_headline(std::string_view headline) {
  constexpr std::string_view kItemSeparator = ";  ";
  const FigureTextStyle style = figures_text_style("qvp-mt");
  const double room = figures_room_at(kPlotLeft, "start");
  if (figures_text_width(headline, style) <= room) return std::string(headline);
  // The ellipsis stands a blank after the last whole item, so that its value ("nnz = 5 …") does not
  // read as a number cut short.
  for (std::size_t at = headline.rfind(kItemSeparator); at != std::string_view::npos && at > 0;
       at = headline.rfind(kItemSeparator, at - 1)) {
    std::string kept = std::string(headline.substr(0, at)) + " …";
    if (figures_text_width(kept, style) <= room) return kept;
  }
  // A first item too wide alone keeps the whole entries of its list that fit, the list's comma
  // after the last of them, so that none reads as a number cut short.
  constexpr std::string_view kEntrySeparator = ", ";
  if (headline.find(" = [") != std::string_view::npos)
    for (std::size_t at = headline.rfind(kEntrySeparator); at != std::string_view::npos && at > 0;
         at = headline.rfind(kEntrySeparator, at - 1)) {
      std::string kept = std::string(headline.substr(0, at)) + ", …";
      if (figures_text_width(kept, style) <= room) return kept;
    }
  return figures_fit_width(headline, style, room);
}

}  // namespace

void figures_write_headline(std::string& body, std::string_view headline, double legend_left) {
  if (headline.empty()) return;
  const std::string shown = fitted_headline(headline);
  const bool over_legend =
      kPlotLeft + figures_text_width(shown, figures_text_style("qvp-mt")) > legend_left - kHeadlineLegendGap;
  svg_text_element(body, "text",
                   {{"class", "qvp-mt"},
                    {"x", figures_plain_number(kPlotLeft)},
                    {"y", figures_plain_number(over_legend ? kHeadlineOverLegendBaseline : kHeadlineBaseline)}},
                   shown);
}

HeadlineRoom figures_headline_room(std::string_view headline, double size) {
  if (headline.empty()) return {};
  const double gap = std::max(kHeadlineSize, size) / 3.0;
  const double width = figures_text_width(fitted_headline(headline), figures_text_style("qvp-mt"));
  return {kPlotLeft - gap, kPlotLeft + width + gap, kHeadlineBaseline - kTextAscent * kHeadlineSize - gap,
          kHeadlineBaseline + kTextDescent * kHeadlineSize + gap};
}

void figures_write_legend(std::string& body, const LegendLayout& legend) {
  for (std::size_t k = 0; k < legend.labels.size(); ++k) {
    const double x = legend.x[k];
    svg_empty(body, "rect",
              {{"class", legend.css_classes[k]},
               {"x", figures_one_decimal(x)},
               {"y", figures_plain_number(kLegendSwatchTop)},
               {"width", figures_plain_number(kLegendSwatchWidth)},
               {"height", figures_plain_number(kLegendSwatchHeight)}});
    svg_text_element(body, "text",
                     {{"class", "qvp-lt"},
                      {"x", figures_one_decimal(x + kLegendTextOffset)},
                      {"y", figures_plain_number(kLegendBaseline)}},
                     legend.labels[k]);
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
