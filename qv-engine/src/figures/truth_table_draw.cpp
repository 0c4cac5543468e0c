// The bodies of the truth-table figure: a table of every row for up to four variables, a Karnaugh
// map in Gray-code order for five or six. Both lay their cells out from the row and column counts so
// that the whole grid fits the 520 x 340 document.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "figures/frame.hpp"
#include "figures/labels.hpp"
#include "figures/svg.hpp"
#include "figures/text.hpp"
#include "figures/truth_table.hpp"

namespace qv::figures {
namespace {

// The reflected Gray code: neighbouring rows and columns of a Karnaugh map differ in one variable.
std::uint32_t gray(std::uint32_t a) { return a ^ (a >> 1); }

// Joins the half-open range [from, to) with single spaces and gives an empty string when from
// equals to. The map splits its variable list this way: with five variables and d = 2, (0, 2)
// names the row variables and (2, 5) the column variables.
std::string join(std::span<const std::string> names, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out.push_back(' ');
    out += names[i];
  }
  return out;
}

// The fill tells only zero from nonzero, so negative and fractional values share the class of 1;
// the number printed in the cell carries the rest.
const char* cell_class(double value) { return value != 0.0 ? "qvp-b" : "qvp-b4"; }

// Centring is horizontal only: y is the text baseline, so callers add a fraction of the row height
// or font size to bring the glyphs to the middle of a cell.
void centred_text(std::string& body, const char* css_class, double x, double y, const std::string& font_size,
                  std::string_view text) {
  svg_text_element(body, "text",
                   {{"class", css_class},
                    {"x", figures_one_decimal(x)},
                    {"y", figures_one_decimal(y)},
                    {"text-anchor", "middle"},
                    {"font-size", font_size}},
                   text);
}

void rect(std::string& body, const char* css_class, double x, double y, double width, double height) {
  svg_empty(body, "rect",
            {{"class", css_class},
             {"x", figures_one_decimal(x)},
             {"y", figures_one_decimal(y)},
             {"width", figures_one_decimal(width)},
             {"height", figures_one_decimal(height)}});
}

void line(std::string& body, double x1, double y1, double x2, double y2) {
  svg_empty(body, "line",
            {{"class", "qvp-g"},
             {"x1", figures_one_decimal(x1)},
             {"y1", figures_one_decimal(y1)},
             {"x2", figures_one_decimal(x2)},
             {"y2", figures_one_decimal(y2)}});
}

}  // namespace

// Works in cell units: one header row plus 2^n body rows of height h, and n variable columns
// followed by the value columns, all of width w. With four variables and two value columns there
// are 17 rows, so h = 300 / 17 = 17.6 and w = min(73.3, 72) = 72, which puts left at (520 - 432) /
// 2 = 44 and top at 34. At least one variable or column is needed, because w divides by their
// total.
std::string figures_draw_truth_table(std::span<const std::string> variables, std::span<const TruthColumn> columns,
                                     std::optional<std::uint32_t> ring_row, std::string_view headline) {
  const std::size_t n = variables.size();
  const std::size_t rows = std::size_t{1} << n;
  const double columns_total = static_cast<double>(n + columns.size());
  // The cap of 24 keeps small tables compact, and top then centres them in the 300 units below the
  // headline: two variables give five rows of 24, so top is (300 - 120) / 2 + 34 = 124.
  const double h = std::min(300.0 / static_cast<double>(rows + 1), 24.0);
  const double w = std::min(440.0 / columns_total, 72.0);
  const double top = (300.0 - h * static_cast<double>(rows + 1)) / 2.0 + 34.0;
  const double left = (520.0 - columns_total * w) / 2.0;
  const std::string font_size = figures_plain_number(std::clamp(0.72 * h, 8.0, 14.0));
  // Names are cut to what the column width holds, at about 6.8 units per character: w = 72 allows
  // 10. The floor of 3 keeps a recognisable stub in very narrow columns.
  const auto label_length = std::max<std::size_t>(3, static_cast<std::size_t>(std::floor(w / 6.8)));

  std::string body;
  figures_write_headline(body, headline);
  // One index runs over both groups: below n it picks a variable, from n on the value column j -
  // n.
  for (std::size_t j = 0; j < n + columns.size(); ++j) {
    const std::string& name = j < n ? variables[j] : columns[j - n].name;
    centred_text(body, "qvp-bt", left + (static_cast<double>(j) + 0.5) * w, top + 0.72 * h, font_size,
                 figures_truncate(name, label_length));
  }
  const double divider = left + static_cast<double>(n) * w;
  line(body, divider, top, divider, top + h * static_cast<double>(rows + 1));
  line(body, left, top + h, left + columns_total * w, top + h);
  for (std::size_t r = 0; r < rows; ++r) {
    // The + 1 skips the header row, which takes the first h units below top.
    const double y = top + static_cast<double>(r + 1) * h;
    const auto row = static_cast<std::uint32_t>(r);
    for (std::size_t i = 0; i < n; ++i) {
      centred_text(body, "qvp-t", left + (static_cast<double>(i) + 0.5) * w, y + 0.72 * h, font_size,
                   figures_row_bit(row, n, i) ? "1" : "0");
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const double x0 = left + static_cast<double>(n + c) * w;
      const std::vector<TruthCell>& cells = columns[c].cells;
      // The size test must come first, since a column may hold fewer cells than there are rows;
      // its absent cells get the same dash as unread ones.
      if (r < cells.size() && cells[r].read) {
        // Drawn before its text, because later SVG elements paint over earlier ones. The insets of
        // 3 and 1 leave gaps between neighbouring fills.
        rect(body, cell_class(cells[r].value), x0 + 3.0, y + 1.0, w - 6.0, h - 2.0);
        centred_text(body, "qvp-bt", x0 + w / 2.0, y + 0.72 * h, font_size, figures_number(cells[r].value));
      } else {
        centred_text(body, "qvp-t", x0 + w / 2.0, y + 0.72 * h, font_size, "-");
      }
    }
    // An empty optional compares unequal to every row, so nothing is ringed without one. The ring
    // comes after the row's cells to lie on top of them.
    if (ring_row == row) rect(body, "qvp-k", left - 2.0, y, columns_total * w + 4.0, h);
  }
  return body;
}

// The first d variables label the rows and the other c the columns, the columns taking the extra
// one when n is odd. Five variables give 4 rows by 8 columns, six give 8 by 8. Since variable 1 is
// the most significant bit, the row variables are the high d bits of a truth-table row number and
// the column variables the low c bits.
std::string figures_draw_karnaugh_map(std::span<const std::string> variables, std::span<const TruthCell> cells,
                                      std::optional<std::uint32_t> ring_row, std::string_view headline) {
  const std::size_t n = variables.size();
  const std::size_t d = n / 2;
  const std::size_t c = n - d;
  const std::size_t map_rows = std::size_t{1} << d;
  const std::size_t map_columns = std::size_t{1} << c;
  // Cells stay square, so the tighter direction decides: 4 by 8 gives min(47.5, 60, 48) = 47.5,
  // and 8 by 8 gives min(47.5, 30, 48) = 30.
  const double s = std::min({380.0 / static_cast<double>(map_columns), 240.0 / static_cast<double>(map_rows), 48.0});
  const double f = std::clamp(0.4 * s, 8.0, 14.0);
  const std::string font_size = figures_plain_number(f);
  // The first 120 units are kept for the row variable names and row codes; the grid is centred in
  // the 380 after them.
  const double left = (380.0 - static_cast<double>(map_columns) * s) / 2.0 + 120.0;

  std::string body;
  figures_write_headline(body, headline);
  svg_text_element(body, "text",
                   {{"class", "qvp-l"},
                    {"x", figures_one_decimal(left + static_cast<double>(map_columns) * s / 2.0)},
                    {"y", "48"},
                    {"text-anchor", "middle"}},
                   join(variables, d, n));
  svg_text_element(body, "text",
                   {{"class", "qvp-l"},
                    {"x", figures_one_decimal(left - 40.0)},
                    {"y", figures_one_decimal(68.0)},
                    {"text-anchor", "end"}},
                   join(variables, 0, d));
  // Headers show the Gray code of the position, not the position itself: for c = 3 they run 000,
  // 001, 011, 010, 110, 111, 101, 100. The cell lookup below uses the same code, so the two must
  // change together.
  for (std::size_t j = 0; j < map_columns; ++j) {
    svg_text_element(body, "text",
                     {{"class", "qvp-lt"},
                      {"x", figures_one_decimal(left + (static_cast<double>(j) + 0.5) * s)},
                      {"y", figures_one_decimal(68.0)},
                      {"text-anchor", "middle"}},
                     figures_bit_string(gray(static_cast<std::uint32_t>(j)), c));
  }
  for (std::size_t a = 0; a < map_rows; ++a) {
    const double y = 74.0 + static_cast<double>(a) * s;
    const std::uint32_t row_code = gray(static_cast<std::uint32_t>(a));
    svg_text_element(body, "text",
                     {{"class", "qvp-lt"},
                      {"x", figures_one_decimal(left - 6.0)},
                      {"y", figures_one_decimal(y + s / 2.0 + 4.0)},
                      {"text-anchor", "end"}},
                     figures_bit_string(row_code, d));
    for (std::size_t j = 0; j < map_columns; ++j) {
      const double x = left + static_cast<double>(j) * s;
      // Turns a grid position back into the truth-table row that indexes cells. For c = 3,
      // position a = 2, j = 3 has the codes 11 and 010, so m = (3 << 3) | 2 = 26, the row where
      // variables 1, 2 and 4 are true.
      const std::uint32_t m = (row_code << c) | gray(static_cast<std::uint32_t>(j));
      if (m < cells.size() && cells[m].read) {
        rect(body, cell_class(cells[m].value), x, y, s - 2.0, s - 2.0);
        // The square is s - 2 wide, so its centre lies 1 short of x + s / 2; 0.35 of the font size
        // lowers the baseline to centre the digits.
        centred_text(body, "qvp-bt", x + s / 2.0 - 1.0, y + s / 2.0 + 0.35 * f, font_size,
                     figures_number(cells[m].value));
      } else {
        rect(body, "qvp-f", x, y, s - 2.0, s - 2.0);
      }
      // Compared with m rather than the grid position, as ring_row is a truth-table row number.
      // The ring reaches 2 units past the square on each side.
      if (ring_row == m) rect(body, "qvp-k", x - 2.0, y - 2.0, s + 2.0, s + 2.0);
    }
  }
  return body;
}

}  // namespace qv::figures
