// The matrix cell map and the JSON matrix reader.
#include "figures/cells.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "figures/frame.hpp"
#include "figures/labels.hpp"
#include "figures/svg.hpp"
#include "figures/text.hpp"
#include "figures/theme.hpp"
#include "num/float_text.hpp"

namespace qv::figures {
namespace {

constexpr std::size_t kMatrixSideMax = 40;
constexpr double kBandLeft = 110.0;
constexpr double kBandWidth = 394.0;
constexpr double kGridTop = 52.0;
constexpr double kGridHeight = 254.0;
constexpr double kCellMax = 70.0;
// Values are written only while a cell can hold them: at most 12 x 12 cells.
constexpr std::size_t kValueCellsMax = 144;
constexpr std::size_t kLabelsPerSide = 16;
constexpr std::size_t kRowLabelMax = 10;

// A value that does not fit at the cells' digits is written with fewer, down to one, before it is
// left out.
constexpr unsigned kCellDigitsMin = 1;
// Whole numbers up to this size are written out whole where the cells' digits would need an
// exponent: -4340 is shorter than -4.34e+03 and names the value itself.
constexpr double kWholeTextMax = 1e15;
constexpr std::string_view kPositiveFill = "#e0306f";
constexpr std::string_view kNegativeFill = "#7a5cf0";

std::size_t stride_for(std::size_t n) { return std::max<std::size_t>((n + kLabelsPerSide - 1) / kLabelsPerSide, 1); }

// The value's texts from the most to the least it says: rounded to a whole number where the cells'
// digits would need an exponent for it (|v| from 1000: 10022, not 1e+04); at the cells' digits;
// then at two digits and at one.
std::vector<std::string> value_texts(double v) {
  std::vector<std::string> texts;
  const std::string shown = num::num_format_shown(kCellDigits, v);
  const double whole = std::round(v);
  if (shown.find('e') != std::string::npos && std::fabs(v) >= 1.0 && std::fabs(whole) < kWholeTextMax)
    texts.push_back(std::to_string(static_cast<long long>(whole)));
  texts.push_back(shown);
  for (unsigned digits = kCellDigits - 1; digits >= kCellDigitsMin; --digits)
    texts.push_back(num::num_format_shown(digits, v));
  return texts;
}

// The first of the value's texts that fits `room`; none when not even one digit does.
std::optional<std::string> fitted_value(double v, const FigureTextStyle& style, double room) {
  for (std::string& text : value_texts(v))
    if (figures_text_width(text, style) <= room) return std::move(text);
  return std::nullopt;
}

}  // namespace

std::optional<Grid> figures_json_matrix(const json::JsonValue& value) {
  if (!value.is_array()) return std::nullopt;
  const std::span<const json::JsonValue> rows = value.items();
  if (rows.empty() || rows.size() > kMatrixSideMax) return std::nullopt;
  Grid grid;
  grid.reserve(rows.size());
  for (const json::JsonValue& row : rows) {
    if (!row.is_array()) return std::nullopt;
    std::optional<std::vector<double>> numbers = figures_json_number_list(row.items());
    if (!numbers) return std::nullopt;
    grid.push_back(std::move(*numbers));
  }
  const std::size_t c = grid[0].size();
  if (c == 0 || c > kMatrixSideMax) return std::nullopt;
  for (const std::vector<double>& row : grid)
    if (row.size() != c) return std::nullopt;
  return grid;
}

std::string figures_two_decimals(double x) {
  char buf[400];
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 2);
  if (error != std::errc()) return "NaN";
  return std::string(buf, end);
}

std::string figures_matrix_cells(std::span<const std::vector<double>> rows, std::span<const std::string> row_labels,
                                 std::span<const std::string> column_labels, std::string_view headline) {
  return figures_matrix_cells_counted(rows, row_labels, column_labels, headline).body;
}

MatrixCells figures_matrix_cells_counted(std::span<const std::vector<double>> rows,
                                         std::span<const std::string> row_labels,
                                         std::span<const std::string> column_labels, std::string_view headline) {
  MatrixCells cells;
  std::string& body = cells.body;
  figures_write_headline(body, headline);
  if (rows.empty()) return cells;
  const std::size_t r = rows.size();
  const std::size_t c = std::max<std::size_t>(rows[0].size(), 1);
  const double rd = static_cast<double>(r);
  const double cd = static_cast<double>(c);
  const double g = std::min({kBandWidth / cd, kGridHeight / rd, kCellMax});
  const double x0 = kBandLeft + (kBandWidth - g * cd) / 2.0;
  double m = 0.0;
  for (const std::vector<double>& row : rows)
    for (double v : row)
      if (std::isfinite(v)) m = std::max(m, std::fabs(v));
  const double fs = std::clamp(0.32 * g, 8.0, 14.0);
  const bool values = r * c <= kValueCellsMax;
  FigureTextStyle value_style = figures_text_style("qvp-ht");
  value_style.size = fs;
  // Values of neighbouring cells, centred a cell apart, keep a third of their size between them, so
  // that "0.185" and "0.184" never read as one number: each takes at most its cell less that gap.
  const double value_room = g - fs / 3.0;
  const std::string cell = figures_one_decimal(g - 1.0);
  const std::string empty_cell = figures_one_decimal(g);

  for (std::size_t j = 0; j < r; ++j)
    for (std::size_t k = 0; k < rows[j].size(); ++k) {
      const double v = rows[j][k];
      const double x = static_cast<double>(k) * g + x0;
      const double y = static_cast<double>(j) * g + kGridTop;
      if (!std::isfinite(v)) {
        svg_empty(body, "rect",
                  {{"class", "qvp-f"},
                   {"x", figures_one_decimal(x)},
                   {"y", figures_one_decimal(y)},
                   {"width", empty_cell},
                   {"height", empty_cell}});
        continue;
      }
      const std::string_view fill = v < 0.0 ? kNegativeFill : kPositiveFill;
      // A value that does not fit even at one digit would run into its neighbours' values or the
      // row labels: it is left out, its shade still drawn.
      const std::optional<std::string> text =
          values ? fitted_value(v, value_style, value_room) : std::optional<std::string>();
      double opacity = m == 0.0 ? 0.12 : 0.12 + 0.78 * std::fabs(v) / m;
      // Behind a value the shade stops where the value would no longer stand out from it in either
      // theme: the strongest cells of both signs are a little lighter than their size asks.
      if (text)
        while (opacity > 0.12 && !figures_cell_value_readable(fill, std::stod(figures_two_decimals(opacity))))
          opacity = std::stod(figures_two_decimals(opacity)) - 0.01;
      svg_empty(body, "rect",
                {{"class", v < 0.0 ? "qvp-hn" : "qvp-hp"},
                 {"x", figures_one_decimal(x)},
                 {"y", figures_one_decimal(y)},
                 {"width", cell},
                 {"height", cell},
                 {"fill-opacity", figures_two_decimals(opacity)}});
      if (!text) {
        cells.left_out += values ? 1 : 0;
        continue;
      }
      // The style sheet's grey all but vanishes on the strongest cells; the value takes the text
      // colour of the theme that stands out from the cell as drawn (the dark theme swaps it for its
      // own, which stands out there).
      const std::string colour = "fill:" + std::string(figures_cell_text_colour(fill, opacity, kLightTheme));
      svg_text_element(body, "text",
                       {{"class", "qvp-ht"},
                        {"x", figures_one_decimal(x + g / 2.0)},
                        {"y", figures_one_decimal(y + g / 2.0 + 0.35 * fs)},
                        {"text-anchor", "middle"},
                        {"font-size", figures_plain_number(fs)},
                        {"style", colour}},
                       *text);
    }

  const double label_size = std::clamp(0.6 * g, 8.0, 12.0);
  const std::string label_font = figures_plain_number(label_size);
  const std::size_t row_stride = stride_for(r);
  for (std::size_t i = 0; i < row_labels.size(); i += row_stride)
    svg_text_element(body, "text",
                     {{"class", "qvp-lt"},
                      {"x", figures_one_decimal(x0 - 5.0)},
                      {"y", figures_one_decimal((static_cast<double>(i) + 0.5) * g + 56.0)},
                      {"text-anchor", "end"},
                      {"font-size", label_font}},
                     figures_truncate(row_labels[i], kRowLabelMax));
  const std::size_t column_stride = stride_for(c);
  const std::size_t keep = static_cast<std::size_t>(
      std::clamp(std::floor(g * static_cast<double>(column_stride) / 7.5), 2.0, 8.0));
  for (std::size_t i = 0; i < column_labels.size(); i += column_stride)
    svg_text_element(body, "text",
                     {{"class", "qvp-lt"},
                      {"x", figures_one_decimal(x0 + (static_cast<double>(i) + 0.5) * g)},
                      {"y", figures_one_decimal(g * rd + 67.0)},
                      {"text-anchor", "middle"},
                      {"font-size", label_font}},
                     figures_keep_tail(column_labels[i], keep));
  return cells;
}

}  // namespace qv::figures
