// The chart bodies: bar chart, matrix cell map and series plot, each pinned by one golden file
// and checked at the layout rules that matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "figures/bars.hpp"
#include "figures/cells.hpp"
#include "figures/plot.hpp"
#include "golden.hpp"
#include "text_matches.hpp"

namespace qv::figures {
namespace charts_test {
namespace {

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

BarSeries series_of(std::string name, std::vector<double> values) {
  BarSeries s{std::move(name), {}};
  for (double v : values) s.values.push_back(v);
  return s;
}

std::vector<std::string> labels(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(std::to_string(i + 1));
  return out;
}

TEST(FiguresBars, ThreeBarsGolden) {
  const std::vector<std::string> categories{"a", "b", "c"};
  const std::vector<BarSeries> series{series_of("x", {2, -1, 3})};
  const std::string body = figures_bar_chart(categories, series, {}, "", "Value", "x = [2, -1, 3]");
  testing::expect_golden("bar_chart.svg", body);
  // Width min(0.78 x 136, 60) drawn 59.0; the axis runs -1.24 .. 3.24, so zero sits at 278 - 234 x 1.24 / 4.48.
  EXPECT_EQ(count(body, "width=\"59.0\""), 3u);
  EXPECT_NE(body.find(">-1</text>"), std::string::npos);
  // The negative bar hangs from zero; its label sits 13 below its lower end.
  const double zero = 278.0 - 234.0 * 1.24 / 4.48;
  const double minus_one = 278.0 - 234.0 * 0.24 / 4.48;
  char expected[64];
  std::snprintf(expected, sizeof expected, "y=\"%.1f\" text-anchor=\"middle\">-1<", minus_one + 13.0);
  EXPECT_NE(body.find(expected), std::string::npos) << body;
  (void)zero;
}

TEST(FiguresBars, ScaleAndLabelRules) {
  // Values 1 and 100000: logarithmic, bars rise from 278.
  const std::vector<BarSeries> wide{series_of("", {1, 100000})};
  const std::string log_body = figures_bar_chart(labels(2), wide, {}, "", "", "");
  EXPECT_NE(log_body.find("height=\"" ), std::string::npos);
  EXPECT_EQ(count(log_body, ">1e+05<"), 2u);  // the decade tick and the bar's value label
  EXPECT_NE(log_body.find(">1000<"), std::string::npos);  // a decade tick only a log axis has
  // Ratio exactly 10000 stays linear.
  const std::vector<BarSeries> edge{series_of("", {1, 10000})};
  EXPECT_EQ(figures_bar_chart(labels(2), edge, {}, "", "", "").find(">1000<"), std::string::npos);

  // 20 categories: no value labels, every second category label, shortened to 6.
  std::vector<std::string> long_names;
  for (int i = 0; i < 20; ++i) long_names.push_back(i == 0 ? "abcdefg" : "abcdef");
  const std::vector<BarSeries> twenty{series_of("", std::vector<double>(20, 1.0))};
  const std::string many = figures_bar_chart(long_names, twenty, {}, "", "", "");
  EXPECT_EQ(count(many, "qvp-bt"), 0u);
  EXPECT_EQ(count(many, "y=\"298\" text-anchor=\"middle\">"), 10u);
  EXPECT_NE(many.find(">abc...<"), std::string::npos);

  // Two series in 8 categories have value labels; in 9 none.
  const std::vector<BarSeries> two8{series_of("p", std::vector<double>(8, 1.0)), series_of("q", std::vector<double>(8, 2.0))};
  EXPECT_EQ(count(figures_bar_chart(labels(8), two8, {}, "", "", ""), "qvp-bt"), 16u);
  const std::vector<BarSeries> two9{series_of("p", std::vector<double>(9, 1.0)), series_of("q", std::vector<double>(9, 2.0))};
  EXPECT_EQ(count(figures_bar_chart(labels(9), two9, {}, "", "", ""), "qvp-bt"), 0u);

  // Highlight: one series honours it, two ignore it.
  const std::vector<std::size_t> highlight{2};
  const std::vector<BarSeries> one{series_of("", {1, 2, 3, 4})};
  const std::string lit = figures_bar_chart(labels(4), one, highlight, "", "", "");
  EXPECT_EQ(count(lit, "<rect class=\"qvp-b\""), 1u);
  EXPECT_EQ(count(lit, "<rect class=\"qvp-b4\""), 3u);
  EXPECT_EQ(count(figures_bar_chart(labels(8), two8, highlight, "", "", ""), "<rect class=\"qvp-b4\""), 0u);

  // All zero: -1.12 .. 1.12 and bars of the minimum height.
  const std::vector<BarSeries> zeros{series_of("", {0, 0})};
  const std::string flat = figures_bar_chart(labels(2), zeros, {}, "", "", "");
  EXPECT_EQ(count(flat, "height=\"0.5\""), 2u);
  // A label near the top is written at 55.
  EXPECT_NE(figures_bar_chart(labels(1), std::vector<BarSeries>{series_of("", {5})}, {}, "", "", "").find("y=\"55.0\""),
            std::string::npos);
  // Nothing to draw.
  EXPECT_EQ(figures_bar_chart({}, one, {}, "", "", ""), "");
  EXPECT_EQ(figures_bar_chart(labels(2), std::vector<BarSeries>{BarSeries{"", {std::nullopt}}}, {}, "", "", ""), "");
}

TEST(FiguresCells, JsonMatrix) {
  auto read = [](std::string_view text) { return figures_json_matrix(json::json_parse(text).value()); };
  EXPECT_EQ(read("[[1, 2], [3, 4]]"), (Grid{{1, 2}, {3, 4}}));
  EXPECT_EQ(read("[[1, 2]]"), (Grid{{1, 2}}));
  EXPECT_FALSE(read("[[1, 2], [3]]"));
  EXPECT_FALSE(read("[[1, \"a\"]]"));
  EXPECT_FALSE(read("[]"));
  EXPECT_FALSE(read("[[]]"));
  EXPECT_FALSE(read("[1, 2]"));
  std::string rows41 = "[";
  for (int i = 0; i < 41; ++i) rows41 += i ? ",[1]" : "[1]";
  EXPECT_FALSE(read(rows41 + "]"));
}

TEST(FiguresCells, TwoByTwoGolden) {
  const Grid grid{{1, -2}, {0, 4}};
  const std::string body = figures_matrix_cells(grid, labels(2), labels(2), "det = 4");
  testing::expect_golden("matrix_cells.svg", body);
  EXPECT_NE(body.find("<rect class=\"qvp-hp\" x=\"237.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.32\"/>"),
            std::string::npos);
  EXPECT_NE(body.find("class=\"qvp-hn\" x=\"307.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.51\""),
            std::string::npos);
  EXPECT_NE(body.find("fill-opacity=\"0.12\""), std::string::npos);
  // The strongest cell is shaded only as far as its value keeps 4.5:1 against it in both themes.
  EXPECT_EQ(body.find("fill-opacity=\"0.90\""), std::string::npos);
  EXPECT_NE(body.find("fill-opacity=\"0.83\""), std::string::npos);
  EXPECT_EQ(count(body, "font-size=\"14\""), 4u);
}

TEST(FiguresCells, SizesAndLabels) {
  EXPECT_EQ(count(figures_matrix_cells(Grid(12, std::vector<double>(12, 1.0)), {}, {}, ""), "qvp-ht"), 144u);
  EXPECT_EQ(count(figures_matrix_cells(Grid(12, std::vector<double>(13, 1.0)), {}, {}, ""), "qvp-ht"), 0u);
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back(i == 0 ? "ab" : "abc");
  const std::string big = figures_matrix_cells(Grid(40, std::vector<double>(40, 1.0)), names, names, "");
  EXPECT_EQ(count(big, "text-anchor=\"end\""), 14u);  // rows 0, 3, ..., 39
  EXPECT_NE(big.find(">ab</text>"), std::string::npos);
  EXPECT_NE(big.find(">..</text>"), std::string::npos);
  EXPECT_NE(big.find("font-size=\"8\""), std::string::npos);
  const std::string tiny = figures_matrix_cells(Grid{{1e-300, 1}}, std::vector<std::string>{"twelve chars"}, {}, "");
  EXPECT_NE(tiny.find("fill-opacity=\"0.12\""), std::string::npos);
  EXPECT_NE(tiny.find(">twelve...</text>"), std::string::npos);
  // In 5 x 5 cells 50.8 units wide, values at 14 px keep 4.7 units apart: five characters (42 units)
  // fit, six (50.4) do not. 0.0718 is written with two digits, -0.0294 with one.
  Grid inverse(5, std::vector<double>(5, 0.268));
  inverse[0][1] = 0.0718;
  inverse[0][2] = -0.0294;
  const std::string five = figures_matrix_cells(inverse, {}, {}, "");
  EXPECT_EQ(count(five, ">0.268</text>"), 23u);
  EXPECT_NE(five.find(">0.072</text>"), std::string::npos);
  EXPECT_NE(five.find(">-0.03</text>"), std::string::npos);
  EXPECT_EQ(count(five, "<rect"), 25u);
  const std::string gap = figures_matrix_cells(Grid{{NAN, 1}}, {}, {}, "");
  EXPECT_NE(gap.find("<rect class=\"qvp-f\" x=\"237.0\" y=\"52.0\" width=\"70.0\" height=\"70.0\"/>"), std::string::npos);
}

// Every value of a cell map keeps a third of its size from the values beside it and stays inside
// its cell: "0.185" and "0.184" in 10 x 10 cells (25.4 units, 8.128 px) are written "0.18", in
// 12 x 12 cells (21.2 units, 8 px) "0.2". Each is written in the light theme's text colour,
// which stands out from the strongest cells where the style sheet's grey does not.
TEST(FiguresCells, ValuesKeepApartAndStandOut) {
  const struct {
    std::size_t n;
    std::size_t values;
  } cases[] = {{2, 4}, {5, 25}, {10, 100}, {12, 144}};
  for (const auto& c : cases) {
    Grid grid(c.n, std::vector<double>(c.n, 0.185));
    for (std::size_t i = 0; i < c.n; ++i) grid[i][(i + 1) % c.n] = 0.184;
    const std::string body = figures_matrix_cells(grid, {}, {}, "");
    const double g = std::min({394.0 / static_cast<double>(c.n), 254.0 / static_cast<double>(c.n), 70.0});
    const double fs = std::clamp(0.32 * g, 8.0, 14.0);
    std::size_t values = 0;
    for (const auto& value :
         text_matches::find_all(body, "<text class=\"qvp-ht\"[^>]*style=\"fill:#1d1b26\">([^<]*)</text>")) {
      EXPECT_LE(0.6 * fs * static_cast<double>(value.groups[1].length()), g - fs / 3.0) << c.n << ": " << value.groups[1];
      ++values;
    }
    EXPECT_EQ(values, c.values) << c.n;
    EXPECT_EQ(count(body, "qvp-ht"), c.values) << c.n;
  }
  EXPECT_EQ(count(figures_matrix_cells(Grid(10, std::vector<double>(10, 0.185)), {}, {}, ""), ">0.18</text>"), 100u);
}

// Every value that fits its cell in some form is written, the most it can say first: whole numbers
// where three significant digits would need an exponent (-4340, not -4.34e+03; 10022, not 1e+04),
// one digit where two do not fit (-0.5 for -0.4866 in cells 25.4 wide). Only a value that fits in no form is left out,
// and counted.
TEST(FiguresCells, EveryValueThatFitsInSomeFormIsWritten) {
  const struct {
    const char* name;
    Grid grid;
    std::vector<std::string> shown;
    std::size_t left_out;
  } cases[] = {
      {"a 5 x 5 adjugate of whole numbers",
       {{-4340, 792, -1694, 1562, -2101},
        {-1817, 30, 121, 985, 13},
        {816, 2159, 968, -402, -1916},
        {5, -1769, 605, 986, 2085},
        {2432, 2361, 968, -1917, -311}},
       {">-4340<", ">792<", ">-1694<", ">2159<", ">-311<", ">5<"},
       0},
      {"hundredths in 5 x 5 cells", Grid(5, std::vector<double>(5, -0.4866)), {">-0.49<"}, 0},
      {"tenths in 10 x 10 cells", Grid(10, std::vector<double>(10, -0.4866)), {">-0.5<"}, 0},
      {"whole numbers rounded where their decimals do not fit", Grid(5, std::vector<double>(5, 1234.56)),
       {">1235<"}, 0},
      {"whole numbers before a shorter exponent form", {{10022, 5005}, {-2, 999}}, {">10022<", ">5005<", ">999<"}, 0},
      {"a subnormal in 12 x 12 cells fits in no form", Grid(12, std::vector<double>(12, -1.5e-310)), {}, 144},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MatrixCells cells = figures_matrix_cells_counted(c.grid, {}, {}, "");
    const std::size_t n = c.grid.size() * c.grid[0].size();
    EXPECT_EQ(count(cells.body, "qvp-ht"), n - c.left_out);
    EXPECT_EQ(cells.left_out, c.left_out);
    for (const std::string& text : c.shown) EXPECT_NE(cells.body.find(text), std::string::npos) << text;
    EXPECT_EQ(cells.body, figures_matrix_cells(c.grid, {}, {}, ""));
  }
}

PlotSeries curve(std::vector<double> ys, double x0 = 1) {
  PlotSeries s{"s", {}};
  for (std::size_t i = 0; i < ys.size(); ++i) s.points.push_back(std::pair{x0 + static_cast<double>(i), ys[i]});
  return s;
}

// A plot of the series over lo..hi without titles, bands or headline.
SeriesPlot plot_of(std::span<const PlotSeries> series, double lo, double hi, bool discrete,
                   std::optional<PlotMarker> marker = std::nullopt) {
  SeriesPlot plot;
  plot.series = series;
  plot.lo = lo;
  plot.hi = hi;
  plot.discrete = discrete;
  plot.marker = std::move(marker);
  return plot;
}

// The tick labels of the vertical axis, which show the range chosen.
std::vector<std::string> y_ticks(const std::string& body) {
  std::vector<std::string> out;
  for (const auto& tick :
       text_matches::find_all(body, "<text class=\"qvp-t\" x=\"90\" y=\"[^\"]*\" text-anchor=\"end\">([^<]*)</text>"))
    out.push_back(tick.groups[1]);
  return out;
}

TEST(FiguresPlot, BandsAndMarkerGolden) {
  const std::vector<PlotSeries> series{curve({1, 2, 4, 3, 5})};
  const std::vector<ShadeMark> marks{{0, "a"}, {1, "a"}, {2, "b"}, {3, std::nullopt}, {4, "b"}};
  const std::string body = figures_series_plot({.series = series,
                                                .marks = marks,
                                                .x_title = "N",
                                                .lo = 0,
                                                .hi = 4,
                                                .y_title = "Y",
                                                .marker = PlotMarker{std::pair{2.0, 4.0}, "y = 4"},
                                                .headline = "y = 4",
                                                .discrete = true,
                                                .log_x = false});
  testing::expect_golden("series_plot.svg", body);
  EXPECT_EQ(count(body, "<rect class=\"qvp-s\""), 4u);  // a band in three pieces and its legend swatch
  EXPECT_EQ(count(body, "<rect class=\"qvp-s2\""), 3u);  // two b bands and the swatch
  EXPECT_NE(body.find("<text class=\"qvp-lt\" x=\"120\" y=\"254.0\">a</text>"), std::string::npos);
  EXPECT_NE(body.find("<text class=\"qvp-lt\" x=\"120\" y=\"270.0\">b</text>"), std::string::npos);
  EXPECT_NE(body.find("<clipPath id=\"CLIPID\">"), std::string::npos);
  // The band of a runs behind the legend's column with 4 units of blank around its swatches
  // (245 to 271): from x 120 whole, and beside the column above 241 and below 275.
  EXPECT_NE(body.find("<rect class=\"qvp-s\" x=\"117.9\" y=\"44\" width=\"2.1\" height=\"197\"/>"), std::string::npos);
  EXPECT_NE(body.find("<rect class=\"qvp-s\" x=\"117.9\" y=\"275\" width=\"2.1\" height=\"3\"/>"), std::string::npos);
}

TEST(FiguresPlot, RobustRangeAndScales) {
  std::vector<double> ys{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1000};
  // Cut to 1 .. 18, then 6 percent: ticks 0, 5, 10, 15 (and not 1000).
  EXPECT_EQ(y_ticks(figures_series_plot(plot_of(std::vector{curve(ys)}, 1, 11, true))),
            (std::vector<std::string>{"0", "5", "10", "15"}));
  // Nine values: no cut.
  std::vector<double> nine{1, 2, 3, 4, 5, 6, 7, 8, 1000};
  EXPECT_EQ(y_ticks(figures_series_plot(plot_of(std::vector{curve(nine)}, 1, 9, true))).back(), "1000");
  // With a marker at 50 the cut range takes it in.
  std::vector<double> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back(i);
  twenty.push_back(1000);
  const auto marked = y_ticks(
      figures_series_plot(plot_of(std::vector{curve(twenty)}, 1, 21, true, PlotMarker{std::pair{3.0, 50.0}, "m"})));
  EXPECT_EQ(marked.back(), "50");
  // max / min 1001: logarithmic; 1000: linear.
  EXPECT_EQ(y_ticks(figures_series_plot(plot_of(std::vector{curve({1, 1001})}, 1, 2, true))),
            (std::vector<std::string>{"1", "10", "100", "1000"}));
  EXPECT_EQ(y_ticks(figures_series_plot(plot_of(std::vector{curve({1, 1000})}, 1, 2, true))).size(), 6u);
}

// Samples of a converged root a few units in the last place apart, with one that went elsewhere:
// the robust range would be those few units, drawn as the full height with one label repeated at
// one spot; it is drawn flat instead, with distinct labels.
TEST(FiguresPlot, ARangeOfRoundingAloneIsDrawnFlat) {
  const double root = -1.4142135623730951;
  std::vector<double> ys;
  for (int i = 0; i < 20; ++i) ys.push_back(i % 3 == 0 ? std::nextafter(root, 0.0) : root);
  ys.push_back(1.4142135623730951);
  const std::string body = figures_series_plot(plot_of(std::vector{curve(ys)}, 1, 21, true));
  const std::vector<std::string> ticks = y_ticks(body);
  ASSERT_GE(ticks.size(), 2u) << body;
  for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_NE(ticks[i], ticks[i - 1]) << body;
  EXPECT_NE(body.find("d=\"M117.9,161.0 L136.1,161.0 L154.3,161.0"), std::string::npos) << body;
}

TEST(FiguresPlot, HorizontalRangeAndDots) {
  auto x_ticks = [](const std::string& body) {
    std::vector<std::string> out;
    for (const auto& tick : text_matches::find_all(body, "y=\"298\" text-anchor=\"middle\">([^<]*)</text>"))
      out.push_back(tick.groups[1]);
    return out;
  };
  // Continuous 0..1 edge to edge: the first tick sits on the frame.
  const std::string continuous = figures_series_plot(plot_of(std::vector{curve({1, 2}, 0)}, 0, 1, false));
  EXPECT_NE(continuous.find("<line class=\"qvp-g\" x1=\"96.0\" y1=\"44\""), std::string::npos);
  EXPECT_EQ(x_ticks(continuous).front(), "0");
  const std::string discrete = figures_series_plot(plot_of(std::vector{curve({1, 2}, 0)}, 0, 1, true));
  EXPECT_EQ(discrete.find("<line class=\"qvp-g\" x1=\"96.0\" y1=\"44\""), std::string::npos);
  // 5..5 widens to 4.44..5.56.
  EXPECT_EQ(x_ticks(figures_series_plot(plot_of(std::vector{curve({1}, 5)}, 5, 5, false))),
            (std::vector<std::string>{"4.6", "4.8", "5", "5.2", "5.4"}));
  // Two turns around an angle of 1e15, narrower than a millionth of a millionth of it, still run
  // from the plot's left edge to its right one.
  PlotSeries turns{"s", {}};
  for (int i = 0; i <= 40; ++i) turns.points.push_back(std::pair{1e15 - 360.0 + 18.0 * i, 0.1 * (i % 4)});
  const std::string wide = figures_series_plot(plot_of(std::vector{turns}, 1e15 - 360.0, 1e15 + 360.0, false));
  EXPECT_NE(wide.find("d=\"M96.0,"), std::string::npos) << wide;
  EXPECT_NE(wide.find(" L106.2,"), std::string::npos) << wide;
  EXPECT_NE(wide.find(" L504.0,"), std::string::npos) << wide;
  // 13 continuous points have no dots, 12 have.
  std::vector<double> ys13(13, 1.0);
  ys13[0] = 2;
  std::vector<double> ys12(12, 1.0);
  ys12[0] = 2;
  EXPECT_EQ(count(figures_series_plot(plot_of(std::vector{curve(ys13)}, 1, 13, false)), "<circle"), 0u);
  EXPECT_EQ(count(figures_series_plot(plot_of(std::vector{curve(ys12)}, 1, 12, false)), "<circle"), 12u);
}

// A marker's text keeps every number whole: the place after the label goes first, then the name
// before the value gives up characters.
TEST(FiguresPlot, MarkerTextsKeepTheirNumbersWhole) {
  struct Case {
    PlotMarker marker;
    std::string text;
  };
  const Case cases[] = {
      {{std::nullopt, "det = 2", " at A[1,1] = 3"}, "det = 2 at A[1,1] = 3"},
      {{std::nullopt, "x[4] = 1.123e-300", " at coefficients[3] = -2e-300"}, "x[4] = 1.123e-300"},
      {{std::nullopt, "lambda1 = -6.699e+300", " at A[1,2] = -6e+300"}, "lambda1 = -6.699e+300"},
      {{std::nullopt, std::string(40, 'n') + " = -1.235e-300", ""}, std::string(23, 'n') + "... = -1.235e-300"},
      {{std::nullopt, "your full input", ""}, "your full input"},
      {{std::nullopt, std::string(45, 'a'), ""}, std::string(37, 'a') + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(figures_marker_text(c.marker), c.text);
}

TEST(FiguresPlot, MarkerPlacement) {
  // Horizontal 0..1 continuous: x 0.9 maps to 463.2; a 10-character label does not fit right.
  const std::string body = figures_series_plot(
      plot_of(std::vector{curve({0, 1}, 0)}, 0, 1, false, PlotMarker{std::pair{0.9, 0.5}, "abcdefghij"}));
  EXPECT_NE(body.find("text-anchor=\"end\">abcdefghij</text>"), std::string::npos);
  const std::string top =
      figures_series_plot(plot_of(std::vector{curve({0, 1}, 0)}, 0, 1, false, PlotMarker{std::pair{0.1, 1.0}, "t"}));
  // The top of the range (1 plus the margin) leaves the marker near y 56: its text goes 22 below.
  const auto markers = text_matches::find_all(
      top, "<circle class=\"qvp-m\" cx=\"[^\"]*\" cy=\"([^\"]*)\" r=\"6\"/><text class=\"qvp-mt\" x=\"[^\"]*\" "
           "y=\"([^\"]*)\"");
  ASSERT_FALSE(markers.empty());
  EXPECT_NEAR(std::stod(markers[0].groups[2]) - std::stod(markers[0].groups[1]), 22.0, 0.11);
}

}  // namespace
}  // namespace charts_test
}  // namespace qv::figures
