// The truth table and Karnaugh map bodies: their measures for each size, missing and zero cells,
// and golden files of one table and one map.
#include <gtest/gtest.h>

#include "figures/svg.hpp"
#include "figures/truth_table.hpp"
#include "golden.hpp"

namespace qv::figures {
namespace truth_table_draw_test {
namespace {

// Draws truth tables and Karnaugh maps from hand-made cells and looks for exact pieces of SVG in
// the result, so positions, sizes, classes and the drawing order are all fixed by the text. No
// answer is solved here: the tests give the variable names, the cells, an optional row to ring and
// a headline. The last test wraps one table and one map in whole documents and compares them with
// golden files.
bool has(std::string_view body, std::string_view what) { return body.find(what) != std::string_view::npos; }

// The search resumes one character after each match, so overlapping matches would count too.
std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Marks each cell as read; a test that wants a missing cell clears the flag afterwards.
TruthColumn column(std::string name, std::vector<double> values) {
  TruthColumn out{std::move(name), {}};
  for (const double v : values) out.cells.push_back(TruthCell{true, v});
  return out;
}

TEST(TruthTableDraw, OneVariableMeasures) {
  const std::vector<std::string> vars = {"p"};
  const std::vector<TruthColumn> columns = {column("a_long_column_name", {0, 1})};
  const std::string body = figures_draw_truth_table(vars, columns, 1u, "");
  // h 24, w 72, top 148, left 188; headers at top + 0.72 h; label length 10.
  EXPECT_TRUE(body.starts_with(
      "<text class=\"qvp-bt\" x=\"224.0\" y=\"165.3\" text-anchor=\"middle\" font-size=\"14\">p</text>"
      "<text class=\"qvp-bt\" x=\"296.0\" y=\"165.3\" text-anchor=\"middle\" font-size=\"14\">a_long_...</text>"
      "<line class=\"qvp-g\" x1=\"260.0\" y1=\"148.0\" x2=\"260.0\" y2=\"220.0\"/>"
      "<line class=\"qvp-g\" x1=\"188.0\" y1=\"172.0\" x2=\"332.0\" y2=\"172.0\"/>"))
      << body;
  // The ring comes last, so it is painted over the cells. Row 1 lies below the header and row 0,
  // at 148 + 2 * 24 = 196, and the ring reaches 2 beyond the table on the left and right.
  EXPECT_TRUE(body.ends_with("<rect class=\"qvp-k\" x=\"186.0\" y=\"196.0\" width=\"148.0\" height=\"24.0\"/>")) << body;
  // A zero cell has its own class. Cells are inset by 3 at the sides and 1 above and below, so 72
  // by 24 becomes 66 by 22.
  EXPECT_TRUE(has(body, "<rect class=\"qvp-b4\" x=\"263.0\" y=\"173.0\" width=\"66.0\" height=\"22.0\"/>"));
  EXPECT_TRUE(has(body, "<rect class=\"qvp-b\" x=\"263.0\" y=\"197.0\" width=\"66.0\" height=\"22.0\"/>"));
  EXPECT_FALSE(has(body, "qvp-mt"));  // no headline
}

TEST(TruthTableDraw, SizesFontsAndMissingCells) {
  const std::vector<std::string> four = {"a", "b", "c", "d"};
  TruthColumn short_column = column("y", {1, 2.5, -3, 0});  // rows 4 .. 15 missing
  short_column.cells[1].read = false;
  const std::string body = figures_draw_truth_table(four, std::vector<TruthColumn>{short_column}, std::nullopt, "y = 1");
  // About 216 / 17, where 17 is the header plus the 16 rows. Unlike the coordinates, the font size
  // is not rounded to one decimal.
  EXPECT_TRUE(has(body, "font-size=\"12.705882352941178\""));
  EXPECT_TRUE(body.starts_with("<text class=\"qvp-mt\" x=\"96\" y=\"20\">y = 1</text>"));
  // The 12 rows past the end of the short column, plus row 1, which was marked as not read.
  EXPECT_EQ(count(body, ">-</text>"), 13u);
  // The value of an unread cell must not show, even though the cell holds one.
  EXPECT_TRUE(has(body, ">2.5</text>") == false);
  EXPECT_TRUE(has(body, ">-3</text>"));
  EXPECT_EQ(count(body, "qvp-k"), 0u);
  // Three columns over four variables: w = 440 / 7, label length 9.
  const std::vector<TruthColumn> three = {column("formula_one1", {}), column("f2", {}), column("y", {})};
  const std::string wide = figures_draw_truth_table(four, three, std::nullopt, "");
  EXPECT_TRUE(has(wide, ">formul...</text>"));
}

TEST(TruthTableDraw, KarnaughLayouts) {
  const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
  // Default cells are not read, so only cell 6, set next, has a value to draw.
  std::vector<TruthCell> cells(32);
  cells[6] = TruthCell{true, 1};
  const std::string body = figures_draw_karnaugh_map(five, cells, 6u, "");
  EXPECT_TRUE(body.starts_with(
      "<text class=\"qvp-l\" x=\"310.0\" y=\"48\" text-anchor=\"middle\">c d e</text>"
      "<text class=\"qvp-l\" x=\"80.0\" y=\"68.0\" text-anchor=\"end\">a b</text>"))
      << body;
  std::string headers;
  // Neighbouring columns differ in one bit, the last and first included, as a Karnaugh map needs.
  for (const char* bits : {"000", "001", "011", "010", "110", "111", "101", "100"}) headers += std::string(bits) + "<";
  std::string found;
  // The row variables' label also sits at y 68.0 but is anchored at its end, so the pattern finds
  // just the column headers. The pattern is 30 characters long, and the 4 after it are three bits
  // and the "<".
  for (std::size_t at = body.find("y=\"68.0\" text-anchor=\"middle\">"); at != std::string::npos;
       at = body.find("y=\"68.0\" text-anchor=\"middle\">", at + 1)) {
    found += body.substr(at + 30, 4);
  }
  EXPECT_EQ(found, headers);
  for (const char* row : {">00<", ">01<", ">11<", ">10<"}) EXPECT_TRUE(has(body, row)) << row;
  // The 31 cells without a value; cell 6 is drawn in another class.
  EXPECT_EQ(count(body, "class=\"qvp-f\""), 31u);
  // Row 6 = a 0, b 0, c 1, d 1, e 0: map row 0, column code 110 at position 4; cells of 47.5.
  EXPECT_TRUE(has(body, "<rect class=\"qvp-b\" x=\"310.0\" y=\"74.0\" width=\"45.5\" height=\"45.5\"/>"
                        "<text class=\"qvp-bt\" x=\"332.8\" y=\"102.7\" text-anchor=\"middle\" font-size=\"14\">1</text>"
                        "<rect class=\"qvp-k\" x=\"308.0\" y=\"72.0\" width=\"49.5\" height=\"49.5\"/>"))
      << body;

  const std::vector<std::string> six = {"a", "b", "c", "d", "e", "f"};
  const std::string map6 = figures_draw_karnaugh_map(six, std::vector<TruthCell>(64), std::nullopt, "");
  // Eight columns of 30 centred on 310 start at 190. The last cell starts at 190 + 7 * 30 = 400
  // and 74 + 7 * 30 = 284, and each square is 2 smaller than its cell to leave a gap.
  EXPECT_TRUE(has(map6, "<rect class=\"qvp-f\" x=\"190.0\" y=\"74.0\" width=\"28.0\" height=\"28.0\"/>"));
  EXPECT_TRUE(has(map6, "<rect class=\"qvp-f\" x=\"400.0\" y=\"284.0\" width=\"28.0\" height=\"28.0\"/>"));
  EXPECT_TRUE(has(map6, "<text class=\"qvp-l\" x=\"310.0\" y=\"48\" text-anchor=\"middle\">d e f</text>"));
}

TEST(TruthTableDraw, Golden) {
  const std::vector<std::string> vars = {"A", "B"};
  TruthColumn y = column("y", {0, 1, 1, 0});
  // Puts a missing cell next to zero and nonzero ones in the golden table.
  y.cells[3].read = false;
  std::vector<Figure> figures;
  figures_push_document(" Your inputs: x = A=1, B=0.", "toy-pack", figures,
                        FigureContent{"Truth table: y for every value of A, B",
                                      figures_draw_truth_table(vars, std::vector<TruthColumn>{y}, 2u, "y = 1 <&>"),
                                      "Y for each of the 4 assignments."});
  ASSERT_EQ(figures.size(), 1u);
  testing::expect_golden("truth_table.svg", figures[0].svg);

  const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
  std::vector<TruthCell> cells(32);
  // Mixes the three looks of a cell: rows divisible by 3 are missing and the others alternate
  // between 0 and 1. The ringed row 9 is one of the missing ones.
  for (std::uint32_t r = 0; r < 32; ++r) cells[r] = TruthCell{r % 3 != 0, static_cast<double>(r % 2)};
  // Documents are appended, so the list is emptied to have the map at index 0.
  figures.clear();
  figures_push_document("", "toy-pack", figures,
                        FigureContent{"Karnaugh", figures_draw_karnaugh_map(five, cells, 9u, "y = 1"), "Map."});
  testing::expect_golden("karnaugh_map.svg", figures[0].svg);
}

}  // namespace
}  // namespace truth_table_draw_test
}  // namespace qv::figures
