// The plot frame: grid and ticks, titles and headline, the legend layout and polyline paths.
#include "figures/frame.hpp"

#include <gtest/gtest.h>

#include "golden.hpp"

namespace qv::figures {
namespace frame_test {
namespace {

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(FiguresFrame, AxesGolden) {
  std::string body;
  figures_write_axes(body, figures_horizontal_axis(0, 2), figures_vertical_axis(-1, 1), "Size of A", "Det & \"more\"",
                     "det = -2");
  testing::expect_golden("axes.svg", body);
  EXPECT_NE(body.find("<text class=\"qvp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">Size of A</text>"),
            std::string::npos);
  EXPECT_NE(body.find("transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">Det &amp; &quot;more&quot;"),
            std::string::npos);
}

std::vector<std::string> tick_labels(std::string_view body, std::string_view where) {
  std::vector<std::string> labels;
  const std::string key = std::string(where) + " text-anchor=";
  for (std::size_t at = body.find(key); at != std::string_view::npos; at = body.find(key, at + 1)) {
    const std::size_t start = body.find('>', at) + 1;
    labels.emplace_back(body.substr(start, body.find('<', start) - start));
  }
  return labels;
}

// Ticks are thinned where their labels would run into each other (a dozen labels of six to eight
// characters) or read the same (a range a few units wide near 1e15).
TEST(FiguresFrame, TickLabelsAreThinnedUntilTheyCanBeRead) {
  std::string body;
  // Each axis alone: at their common corner one label would give way to the other.
  figures_write_axes(body, figures_horizontal_axis(0, 1.4e-200), std::nullopt, "", "", "");
  EXPECT_EQ(tick_labels(body, "y=\"298\""), (std::vector<std::string>{"0", "4e-201", "8e-201", "1.2e-200"})) << body;
  body.clear();
  figures_write_axes(body, std::nullopt, figures_vertical_axis(1e15, 1e15 + 40), "", "", "");
  EXPECT_EQ(count(body, ">1e+15</text>"), 1u) << body;
  // Ordinary labels are all kept.
  body.clear();
  figures_write_axes(body, figures_horizontal_axis(0, 7), std::nullopt, "", "", "");
  EXPECT_EQ(count(body, "<text class=\"qvp-t\""), 8u);
}

// The vertical tick labels, each with its font-size attribute when it has one.
std::vector<std::string> vertical_tick_labels(std::string_view body) {
  std::vector<std::string> labels;
  constexpr std::string_view kKey = "<text class=\"qvp-t\" x=\"90\"";
  for (std::size_t at = body.find(kKey); at != std::string_view::npos; at = body.find(kKey, at + 1)) {
    const std::size_t end = body.find('>', at);
    const std::string_view tag = body.substr(at, end - at);
    const std::size_t size = tag.find("font-size=\"");
    std::string label(body.substr(end + 1, body.find('<', end) - end - 1));
    if (size != std::string_view::npos) label += " @" + std::string(tag.substr(size + 11, tag.find('"', size + 11) - size - 11));
    labels.push_back(std::move(label));
  }
  return labels;
}

// At the plot's lower left corner the first horizontal and the lowest vertical tick label keep a
// third of their size apart: where both ticks lie at the corner, the label of the axis with more
// labels is left out (the vertical one's where they have as many), its grid line still drawn.
TEST(FiguresFrame, TheLowerLeftCornerKeepsOneOfTwoTouchingLabels) {
  const struct {
    const char* name;
    AxisScale x, y;
    std::vector<std::string> x_labels, y_labels;
    std::size_t grid_lines;
  } cases[] = {
      {"a logarithmic axis from 1e-300 beside -1", figures_horizontal_axis(-1, 1),
       figures_vertical_axis(1e-300, 1e-297, true), {"-0.5", "0", "0.5", "1"}, {"1e-300", "1e-299", "1e-298", "1e-297"}, 9},
      {"as many labels on both axes", figures_horizontal_axis(0, 2), figures_vertical_axis(-1, 1),
       {"0", "0.5", "1", "1.5", "2"}, {"-0.5", "0", "0.5", "1"}, 10},
      {"the lowest vertical tick above the corner", figures_horizontal_axis(0, 2), figures_vertical_axis(-1.1, 1),
       {"0", "0.5", "1", "1.5", "2"}, {"-1", "-0.5", "0", "0.5", "1"}, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body;
    figures_write_axes(body, c.x, c.y, "", "", "");
    EXPECT_EQ(tick_labels(body, "y=\"298\""), c.x_labels) << body;
    EXPECT_EQ(vertical_tick_labels(body), c.y_labels) << body;
    EXPECT_EQ(count(body, "<line class=\"qvp-g\""), c.grid_lines) << body;
  }
}


// Vertical tick labels end at x 90. Among the subnormals the floats hold a step of 2e-321 only as
// 2.001e-321: the ticks are named to the nearest float (no "2.001e-321", no "-0" for the first);
// labels of eleven characters, too long for the room left of the plot, are written smaller.
TEST(FiguresFrame, VerticalTickLabelsFitLeftOfThePlot) {
  std::string body;
  figures_write_axes(body, std::nullopt, figures_vertical_axis(-1e-322, 1e-320), "", "", "");
  EXPECT_EQ(vertical_tick_labels(body), (std::vector<std::string>{"0", "2e-321", "4e-321", "6e-321", "8e-321"}));
  body.clear();
  figures_write_axes(body, std::nullopt, figures_vertical_axis(-3.05e-320, 0), "", "", "");
  EXPECT_EQ(vertical_tick_labels(body),
            (std::vector<std::string>{"-3e-320", "-2.5e-320", "-2e-320", "-1.5e-320", "-1e-320", "-5e-321", "0"}));
  body.clear();
  figures_write_axes(body, std::nullopt, figures_vertical_axis(-4.00285e9, -4.00235e9), "", "", "");
  EXPECT_EQ(vertical_tick_labels(body), (std::vector<std::string>{"-4.0028e+09 @13.3", "-4.0027e+09 @13.3",
                                                                  "-4.0026e+09 @13.3", "-4.0025e+09 @13.3",
                                                                  "-4.0024e+09 @13.3"}));
}

// A vertical title that tick labels long enough to reach it would cross is shortened to the room
// between them; with short labels it keeps its length.
TEST(FiguresFrame, TheVerticalTitleKeepsClearOfLongTickLabels) {
  std::string body;
  figures_write_axes(body, std::nullopt, figures_vertical_axis(-1.6e200, 1.6e200), "", "The determinant of the matrix", "");
  EXPECT_NE(body.find("rotate(-90)\" text-anchor=\"middle\">The determinant of…</text>"), std::string::npos) << body;
  body.clear();
  figures_write_axes(body, std::nullopt, figures_vertical_axis(-1, 1), "", "The determinant of the matrix", "");
  EXPECT_NE(body.find(">The determinant of the matrix</text>"), std::string::npos) << body;
  // With a short name, a title that does not fit whole gives way to it: cut to its first words it
  // would name no quantity or the wrong one; where it fits whole, it stays.
  body.clear();
  figures_write_axes(body, std::nullopt, figures_vertical_axis(-1.6e200, 1.6e200), "",
                     AxisTitle("The determinant of the matrix", "det"), "");
  EXPECT_NE(body.find("rotate(-90)\" text-anchor=\"middle\">det</text>"), std::string::npos) << body;
  body.clear();
  figures_write_axes(body, std::nullopt, figures_vertical_axis(-1, 1), "", AxisTitle("The determinant", "det"), "");
  EXPECT_NE(body.find(">The determinant</text>"), std::string::npos) << body;
  // Tick labels of ten characters all along the axis leave room for neither: no title.
  body.clear();
  figures_write_axes(body, std::nullopt, figures_vertical_axis(-2.935e265, -2.885e265), "",
                     AxisTitle("The determinant", "det"), "");
  EXPECT_EQ(body.find("rotate(-90)"), std::string::npos) << body;
}

TEST(FiguresFrame, EmptyTitlesWriteOnlyTheFrame) {
  std::string body;
  figures_write_axes(body, std::nullopt, std::nullopt, "", "", "");
  EXPECT_EQ(body, "<rect class=\"qvp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>");
}

TEST(FiguresFrame, LongTitlesAreShortened) {
  const std::string long_title(80, 'x');
  std::string body;
  figures_write_axes(body, std::nullopt, std::nullopt, long_title, long_title, "");
  // The horizontal one is cut to 62 characters, then to the 436 units around x 300 (43 bold x of
  // 1321/2048 em at 15 px and the ellipsis); the vertical one to 34, which fits the 318 units
  // around y 161.
  EXPECT_NE(body.find(">" + std::string(43, 'x') + "…</text>"), std::string::npos) << body;
  EXPECT_NE(body.find(">" + std::string(31, 'x') + "...</text>"), std::string::npos) << body;
  // Titles are cut between words, and the vertical one to its room as the horizontal one is.
  body.clear();
  const std::string words = "Polynomial coefficients, highest power first (written as a list)";
  figures_write_axes(body, std::nullopt, std::nullopt, words, "MMMM WWWW MMMM WWWW MMMM", "");
  EXPECT_NE(body.find(">Polynomial coefficients, highest power first…</text>"), std::string::npos) << body;
  EXPECT_NE(body.find(">MMMM WWWW MMMM WWWW…</text>"), std::string::npos) << body;
}

TEST(FiguresFrame, TheHeadlineFitsTheFigure) {
  struct Case {
    const char* name;
    std::string headline;
    std::string shown;
  };
  const Case cases[] = {
      {"fits", "det = -2", "det = -2"},
      // 46 characters of 9 units fill the 422 units from x 96 to the edge's margin.
      {"exactly", std::string(46, 'a'), std::string(46, 'a')},
      {"one more", std::string(47, 'a'), std::string(45, 'a') + "…"},
      // A name is never left without its value: the cut comes after the last whole item, a blank
      // before the ellipsis, so that the value does not read as cut short ("nnz = 5 …").
      {"after the last whole item", "solution = [0.3333, 0.3333];  residual_norm = 1.155",
       "solution = [0.3333, 0.3333] …"},
      // A first item too long alone keeps the whole entries of its list that fit.
      {"a first item too long alone is cut after a whole entry",
       "x = [0.3333333, 0.3333333, 0.3333333, 0.3333333, ...]", "x = [0.3333333, 0.3333333, 0.3333333, …"},
  };
  for (const Case& c : cases) {
    std::string body;
    figures_write_headline(body, c.headline);
    EXPECT_EQ(body, "<text class=\"qvp-mt\" x=\"96\" y=\"20\">" + c.shown + "</text>") << c.name;
  }
}

TEST(FiguresFrame, ALegendTooWideIsShortenedToFit) {
  std::vector<LegendEntry> entries;
  for (char c = '1'; c <= '4'; ++c) entries.push_back({std::string("coefficients[") + c + "]", "qvp-b"});
  std::string body;
  figures_write_legend(body, figures_legend_layout(entries));
  // Four labels of 15 characters need 508 units of the 502 left of x 504: cut to 14 each, from the
  // front, since cutting their ends would make them all "coefficients…".
  EXPECT_NE(body.find(">…efficients[4]</text>"), std::string::npos) << body;
  EXPECT_NE(body.find(">…efficients[1]</text>"), std::string::npos) << body;
  EXPECT_NE(body.find("<rect class=\"qvp-b\" x=\"24.0\""), std::string::npos) << body;

  body.clear();
  const std::vector<LegendEntry> distinct{{"first series of values", "qvp-b"}, {"second series of values", "qvp-b2"},
                                          {"third series of values", "qvp-b3"}, {"fourth series of values", "qvp-b4"}};
  figures_write_legend(body, figures_legend_layout(distinct));
  // Cut at their ends, each trimmed of its blank before the "…".
  EXPECT_NE(body.find(">first series o…</text>"), std::string::npos) << body;
  EXPECT_NE(body.find(">second series…</text>"), std::string::npos) << body;
  EXPECT_NE(body.find("<rect class=\"qvp-b\" x=\"10.0\""), std::string::npos) << body;
}

TEST(FiguresFrame, LegendKeepsTheLastFourRightmostLast) {
  std::vector<LegendEntry> entries;
  for (char c = 'a'; c <= 'f'; ++c) entries.push_back({std::string(1, c), "qvp-b"});
  entries.insert(entries.begin() + 4, LegendEntry{"", "qvp-b2"});
  std::string body;
  figures_write_legend(body, figures_legend_layout(entries));
  EXPECT_EQ(count(body, "<rect"), 4u);
  EXPECT_EQ(body.find(">a<"), std::string::npos);
  EXPECT_EQ(body.find(">b<"), std::string::npos);
  EXPECT_TRUE(body.starts_with(
      "<rect class=\"qvp-b\" x=\"475.0\" y=\"28\" width=\"12\" height=\"10\"/>"
      "<text class=\"qvp-lt\" x=\"491.0\" y=\"37\">f</text>")) << body;

  body.clear();
  const std::vector<LegendEntry> one{{std::string(30, 'a'), "qvp-c2"}};
  figures_write_legend(body, figures_legend_layout(one));
  // Shortened to 22 characters and placed by them: 504 - (7 * 22 + 22).
  EXPECT_EQ(body, "<rect class=\"qvp-c2\" x=\"328.0\" y=\"28\" width=\"12\" height=\"10\"/>"
                  "<text class=\"qvp-lt\" x=\"344.0\" y=\"37\">" + std::string(19, 'a') + "...</text>");
}

// Where 7 units a character falls short of a label's drawn width, so that it would reach the next
// entry's swatch or the figure's edge, the entry takes its drawn width instead.
TEST(FiguresFrame, LegendLabelsWiderThanTheirEstimateKeepClearOfTheirNeighbours) {
  std::string body;
  const std::vector<LegendEntry> one{{std::string(30, 'w'), "qvp-c2"}};
  figures_write_legend(body, figures_legend_layout(one));
  // 504 - (19 x 1675/2048 x 13 + 3 x 651/2048 x 13 + 22): 19 w and "..." are 214 units wide, and
  // from x 344 would end at 558.
  EXPECT_EQ(body, "<rect class=\"qvp-c2\" x=\"267.6\" y=\"28\" width=\"12\" height=\"10\"/>"
                  "<text class=\"qvp-lt\" x=\"283.6\" y=\"37\">" + std::string(19, 'w') + "...</text>");

  body.clear();
  const std::vector<LegendEntry> pair{{"mmmm", "qvp-b"}, {"x", "qvp-b2"}};
  figures_write_legend(body, figures_legend_layout(pair));
  // "x" stays at 504 - 29; "mmmm" (4 x 1995/2048 x 13 = 50.7 units) would reach x's swatch from
  // 475 - 50 + 16 and so is laid out by its width: 475 - (50.7 + 22).
  EXPECT_NE(body.find("<rect class=\"qvp-b2\" x=\"475.0\""), std::string::npos) << body;
  EXPECT_NE(body.find("<rect class=\"qvp-b\" x=\"402.3\""), std::string::npos) << body;
}

TEST(FiguresFrame, PolylinePaths) {
  struct Case {
    const char* name;
    std::vector<PlotPoint> points;
    AxisScale x;
    AxisScale y;
    std::string_view path;
  };
  const Case cases[] = {
      {"three points",
       {std::pair{0.0, 0.0}, std::pair{1.0, 1.0}, std::pair{2.0, 0.0}},
       figures_horizontal_axis(0, 2),
       figures_vertical_axis(0, 1),
       "M96.0,278.0 L300.0,44.0 L504.0,278.0"},
      {"gap",
       {std::pair{0.0, 0.0}, std::nullopt, std::pair{2.0, 0.0}},
       figures_horizontal_axis(0, 2),
       figures_vertical_axis(0, 1),
       "M96.0,278.0 M504.0,278.0"},
      {"log axis zero is a gap",
       {std::pair{0.0, 0.5}, std::pair{1.0, 0.5}, std::pair{10.0, 0.5}},
       figures_horizontal_axis(1, 10, true),
       figures_vertical_axis(0, 1),
       "M96.0,161.0 L504.0,161.0"},
      {"large sign jump",
       {std::pair{0.0, 50.0}, std::pair{1.0, -50.0}},
       figures_horizontal_axis(0, 1),
       figures_vertical_axis(-60, 60),
       "M96.0,63.5 M504.0,258.5"},
      {"small sign change joined",
       {std::pair{0.0, 5.0}, std::pair{1.0, -5.0}},
       figures_horizontal_axis(0, 1),
       figures_vertical_axis(-60, 60),
       "M96.0,151.2 L504.0,170.8"},
      {"nothing drawable", {std::nullopt}, figures_horizontal_axis(0, 1), figures_vertical_axis(0, 1), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(figures_polyline_path(c.points, c.x, c.y), c.path) << c.name;
}

}  // namespace
}  // namespace frame_test
}  // namespace qv::figures
