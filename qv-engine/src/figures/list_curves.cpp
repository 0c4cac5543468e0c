// List curves: the xy mode and the entries mode.
#include "figures/list_curves.hpp"

#include <algorithm>
#include <cmath>

#include "figures/axes.hpp"
#include "figures/bars.hpp"
#include "figures/labels.hpp"
#include "figures/plot.hpp"
#include "figures/text.hpp"
#include "figures/titles.hpp"
#include "figures/values.hpp"

namespace qv::figures {
namespace {

// Draws list-valued answers as a single figure. figures_list_curves gathers the lists of finite
// numbers into tracks, in answer order, and looks for a strictly increasing one that others of
// equal length can be plotted against. If it finds one with partners, xy_mode draws them as
// curves; otherwise entries_mode draws by entry number, starting from the first track. Tracks
// point into the context's answer values, so the context must outlive them, and the track vector
// must stay unchanged once pointers to its elements are taken.
constexpr std::size_t kListMax = 400;
constexpr std::size_t kYTracksMax = 3;
constexpr std::size_t kStemPointsMax = 40;
constexpr std::size_t kDotsMax = 200;
constexpr std::size_t kBarEntriesMax = 40;
constexpr std::size_t kCategoryLabelMax = 10;
constexpr std::size_t kCaptionEntries = 8;
constexpr std::size_t kTitlePartMax = 50;

struct Track {
  const AnswerValue* value;
  std::vector<double> numbers;
};

std::optional<std::vector<double>> numeric_list(const AnswerValue& v) {
  if (!v.value.is_array()) return std::nullopt;
  const auto items = v.value.items();
  if (items.empty() || items.size() > kListMax) return std::nullopt;
  return figures_json_number_list(items);
}

// Written as a negated "greater than", so equal neighbours fail: [1, 2, 2, 3] is rejected. Lists
// of no or one entry pass, which is why the caller checks the length first.
bool strictly_increasing(const std::vector<double>& xs) {
  for (std::size_t i = 1; i < xs.size(); ++i)
    if (!(xs[i] > xs[i - 1])) return false;
  return true;
}

// min and max, an empty or flat range or one with a non-finite end padded, then a 6 percent margin
// (ends past the float range are the largest float).
std::pair<double, double> padded_range(double lo, double hi) {
  if (figures_range_is_flat(lo, hi)) {
    // A tenth of the value keeps the padding in proportion: a flat 5 becomes 4.5 to 5.5. At zero
    // that would add nothing, so 1 is used and the range becomes -1 to 1.
    const double pad = lo == 0.0 ? 1.0 : 0.1 * std::fabs(lo);
    lo -= pad;
    hi += pad;
  }
  return figures_add_margin(lo, hi, 0.06);
}

// Expects at least one y track, each as long as x, since points are paired by index without a
// check. x must be non-empty for the min and max to exist.
FigureContent xy_mode(const FigureContext& context, const Track& x, const std::vector<const Track*>& ys) {
  const std::string x_title = figures_output_axis_title(context.answer_values, {x.value->symbol, std::nullopt});
  const std::string y_title = ys.size() == 1
                                  ? figures_output_axis_title(context.answer_values, {ys[0]->value->symbol, std::nullopt})
                                  : std::string("Value");
  // One list drawn is named short where its title does not fit beside the tick labels.
  const std::string y_short = ys.size() == 1 ? ys[0]->value->symbol + figures_unit_part(ys[0]->value->unit) : "";
  const auto [x_lo, x_hi] = padded_range(*std::ranges::min_element(x.numbers), *std::ranges::max_element(x.numbers));
  double y_min = INFINITY;
  double y_max = -INFINITY;
  for (const Track* y : ys)
    for (double v : y->numbers) {
      y_min = std::min(y_min, v);
      y_max = std::max(y_max, v);
    }
  // The range is stretched to include zero because the stems start there: values from 2 to 5 give
  // 0 to 5 before the margin, and values from -5 to -2 give -5 to 0.
  if (y_min > 0.0) y_min = 0.0;
  if (y_max < 0.0) y_max = 0.0;
  const auto [y_lo, y_hi] = padded_range(y_min, y_max);
  const AxisScale x_scale = figures_horizontal_axis(x_lo, x_hi);
  const AxisScale y_scale = figures_vertical_axis(y_lo, y_hi);

  FigureContent content;
  std::string& body = content.body;
  std::vector<LegendEntry> legend;
  // A single curve is named by the axis title, so the legend stays empty. The layout is computed
  // before the axes are written because they take it as an argument.
  if (ys.size() >= 2)
    for (std::size_t i = 0; i < ys.size(); ++i) legend.push_back({ys[i]->value->symbol, figures_bar_class(i)});
  const LegendLayout legend_layout = figures_legend_layout(legend);
  figures_write_axes(body, x_scale, y_scale, x_title, AxisTitle(y_title, y_short), context.summary, legend_layout);
  const std::string base = figures_one_decimal(figures_axis_map(y_scale, 0.0));
  for (std::size_t i = 0; i < ys.size(); ++i) {
    std::vector<PlotPoint> points;
    // Every point is given a value, which the dereferences in the marker loop rely on.
    for (std::size_t k = 0; k < x.numbers.size(); ++k) points.push_back(std::pair{x.numbers[k], ys[i]->numbers[k]});
    svg_empty(body, "path", {{"class", figures_curve_class(i)}, {"d", figures_polyline_path(points, x_scale, y_scale)}});
    // Stems are dropped beyond 40 points. Dots stop after the first 200, while the path above
    // still runs through every point.
    const bool stems = points.size() <= kStemPointsMax;
    for (std::size_t k = 0; k < points.size() && k < kDotsMax; ++k) {
      const std::string px = figures_one_decimal(figures_axis_map(x_scale, points[k]->first));
      const std::string py = figures_one_decimal(figures_axis_map(y_scale, points[k]->second));
      if (stems) svg_empty(body, "line", {{"class", "qvp-g"}, {"x1", px}, {"y1", base}, {"x2", px}, {"y2", py}});
      svg_empty(body, "circle", {{"class", figures_dot_class(i)}, {"cx", px}, {"cy", py}, {"r", "3.5"}});
    }
  }
  std::vector<std::string> symbols;
  for (const Track* y : ys) symbols.push_back(y->value->symbol);
  figures_write_legend(body, legend_layout);
  content.title = figures_truncate(figures_strip_parenthetical(y_title), kTitlePartMax) + " against " +
                  figures_sentence_case(figures_truncate(figures_strip_parenthetical(x_title), kTitlePartMax));
  content.caption = "The computed " + figures_join(symbols, " and ") + " plotted against " + x.value->symbol + " (" +
                    std::to_string(x.numbers.size()) + " points, from your inputs).";
  return content;
}

// Needs a non-empty track list; its first track sets the entry count, the unit on a shared axis
// and the numbers quoted in the caption.
FigureContent entries_mode(const FigureContext& context, const std::vector<Track>& tracks) {
  const Track& first = tracks[0];
  const std::size_t n = first.numbers.size();
  std::vector<SeriesCandidate> candidates;
  for (const Track& t : tracks) candidates.push_back({t.value, t.numbers});
  // The candidates include the first track itself, and the 3 passed here is the cap on series. The
  // walk is then drained one series at a time until it returns null.
  CompanionSeries walk(candidates, *first.value, first.numbers, 3);
  std::vector<const SeriesCandidate*> chosen;
  while (const SeriesCandidate* c = figures_next_companion_series(walk)) chosen.push_back(c);

  std::vector<std::string> categories;
  for (const AnswerValue& v : context.answer_values) {
    // The first answer list of n strings names the entries, for example a list of labels returned
    // beside the numbers. One non-string element disqualifies a list, and the search goes on.
    // Without a match the entries are numbered from 1.
    if (!v.value.is_array() || v.value.items().size() != n) continue;
    const auto items = v.value.items();
    if (!std::ranges::all_of(items, [](const json::JsonValue& e) { return e.is_string(); })) continue;
    for (const json::JsonValue& e : items) categories.push_back(figures_truncate(e.as_string(), kCategoryLabelMax));
    break;
  }
  if (categories.empty())
    for (std::size_t i = 0; i < n; ++i) categories.push_back(std::to_string(i + 1));

  std::vector<std::string> symbols;
  for (const SeriesCandidate* c : chosen) symbols.push_back(c->value->symbol);
  std::string y_title;
  std::string y_short;
  if (chosen.size() == 1) {
    y_title = figures_output_axis_title(context.answer_values, {first.value->symbol, std::nullopt});
    y_short = first.value->symbol + figures_unit_part(first.value->unit);
  } else {
    y_title = "Value" + figures_unit_part(first.value->unit);
  }

  FigureContent content;
  // Up to 40 entries get a bar each; from 41 on they become points at x = 1 to n, matching the
  // numbering used for categories. The string categories serve only the bars.
  if (n <= kBarEntriesMax) {
    std::vector<BarSeries> series;
    for (const SeriesCandidate* c : chosen) {
      BarSeries s{c->value->symbol, {}};
      for (double v : c->numbers) s.values.push_back(v);
      series.push_back(std::move(s));
    }
    content.body = figures_bar_chart(categories, series, {}, "Entry", AxisTitle(y_title, y_short), context.summary);
  } else {
    std::vector<PlotSeries> series;
    for (const SeriesCandidate* c : chosen) {
      PlotSeries s{c->value->symbol, {}};
      for (std::size_t i = 0; i < c->numbers.size(); ++i)
        s.points.push_back(std::pair{static_cast<double>(i + 1), c->numbers[i]});
      series.push_back(std::move(s));
    }
    content.body = figures_series_plot({.series = series,
                                        .marks = {},
                                        .x_title = "Entry",
                                        .lo = 1.0,
                                        .hi = static_cast<double>(n),
                                        .y_title = AxisTitle(y_title, y_short),
                                        .marker = std::nullopt,
                                        .headline = context.summary,
                                        .discrete = true,
                                        .log_x = false});
  }
  content.title = chosen.size() == 1 ? figures_computed_title(figures_strip_parenthetical(y_title))
                                     : "The computed " + figures_join(symbols, ", ");
  std::vector<std::string> shown;
  // Only the first track is quoted, up to 8 entries; a ninth brings the ellipsis. With several
  // series the caption says whose numbers these are.
  for (std::size_t i = 0; i < n && i < kCaptionEntries; ++i) shown.push_back(figures_number(first.numbers[i]));
  content.caption = "Every entry of " + figures_join(symbols, ", ") + " as computed for your inputs (" + std::to_string(n) +
                    " entries" + (chosen.size() >= 2 ? ", " + first.value->symbol + " first" : std::string()) + ": " +
                    figures_join(shown, ", ") + (n > kCaptionEntries ? ", ..." : "") + ").";
  return content;
}

}  // namespace

std::optional<FigureContent> figures_list_curves(const FigureContext& context) {
  std::vector<Track> tracks;
  for (const AnswerValue& v : context.answer_values) {
    std::optional<std::vector<double>> numbers = numeric_list(v);
    if (!numbers) continue;
    // The first track needs two entries because it sets the length of the entry chart. Once it is
    // in place, a later one-entry list may join as a track.
    if (tracks.empty() && numbers->size() < 2) continue;
    tracks.push_back({&v, std::move(*numbers)});
  }
  if (tracks.empty()) return std::nullopt;

  for (const Track& x : tracks) {
    // An x axis needs at least four strictly increasing values. Tracks are tried in answer order,
    // and the first with a usable partner wins.
    if (x.numbers.size() <= 3 || !strictly_increasing(x.numbers)) continue;
    std::vector<const Track*> ys;
    for (const Track& y : tracks) {
      if (ys.size() >= kYTracksMax) break;
      // Comparing symbols keeps a track from being plotted against itself.
      if (y.value->symbol == x.value->symbol || y.numbers.size() != x.numbers.size()) continue;
      // A list of whole numbers is not drawn as a curve, though it may still serve as x: [1, 2, 3,
      // 4] can carry [0.2, 0.5, 0.1, 0.7], but not the reverse.
      if (figures_all_whole(y.numbers)) continue;
      ys.push_back(&y);
    }
    if (!ys.empty()) return xy_mode(context, x, ys);
  }
  return entries_mode(context, tracks);
}

}  // namespace qv::figures
