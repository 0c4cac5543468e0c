// Values side by side, named values and the matrix heat map.
#include "figures/values.hpp"

#include <algorithm>
#include <cmath>

#include "figures/bars.hpp"
#include "figures/cells.hpp"
#include "figures/labels.hpp"
#include "figures/text.hpp"
#include "figures/titles.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

// Turns the numbers already held in a context's answer values into a picture with a title and a
// caption. Each of the three builders scans the answer values in order, selects what it can draw,
// hands it to a bar chart or a cell map, and words the caption from the same numbers. A builder
// that finds nothing suitable returns nullopt, so the caller must test the result. The builders
// keep no state between calls and can run in any order.
constexpr std::size_t kComputedTitleMax = 70;
constexpr std::size_t kSideBySideMax = 12;
constexpr std::size_t kSymbolCategoryMax = 12;
constexpr std::size_t kNamedMembersMax = 30;
constexpr std::size_t kMemberCategoryMax = 10;
constexpr std::size_t kMatrixNameMax = 60;

}  // namespace

std::string figures_computed_title(std::string_view label) {
  const std::string t = figures_truncate(label, kComputedTitleMax);
  // Lower-casing the first 8 bytes is enough to test the four characters of "the " in any case.
  // Such a label keeps its own article, which avoids "The computed the determinant". The cut to 70
  // comes first, so the added words can take the title past that length.
  if (unicode::unicode_to_lower(t.substr(0, std::min<std::size_t>(t.size(), 8))).starts_with("the "))
    return figures_capitalize(t) + ", as computed";
  return "The computed " + figures_sentence_case(t);
}

std::optional<FigureContent> figures_values_side_by_side(const FigureContext& context, std::size_t minimum) {
  struct Numeric {
    // Points into context.answer_values, so it is valid only while the context is alive and
    // unchanged.
    const AnswerValue* value;
    double x;
  };
  std::vector<Numeric> numeric;
  for (const AnswerValue& v : context.answer_values)
    if (const std::optional<double> x = figures_json_finite(v.value)) numeric.push_back({&v, *x});
  // Past this point the group has at least one member, which the later reads of group[0] need even
  // when minimum is 0.
  if (numeric.empty()) return std::nullopt;

  std::vector<Numeric> group;
  // Builds the full group of each value's unit and keeps the largest. The strict comparison lets
  // the first met win a tie: units m, s, m, s give two groups of 2, and m stays. Units are
  // compared as text, so an empty unit and "1" form separate groups.
  for (const Numeric& n : numeric) {
    std::vector<Numeric> same;
    for (const Numeric& other : numeric)
      if (other.value->unit == n.value->unit) same.push_back(other);
    if (same.size() > group.size()) group = std::move(same);
  }
  // The size is taken before the cut to 12, so the minimum is tested against the whole group.
  const std::size_t m = group.size();
  if (m < minimum) return std::nullopt;
  group.resize(std::min(m, kSideBySideMax));

  std::vector<std::string> categories;
  BarSeries series;
  std::vector<std::string> rows;
  for (const Numeric& n : group) {
    categories.push_back(figures_truncate(n.value->symbol, kSymbolCategoryMax));
    series.values.push_back(n.x);
    // The caption carries the full symbol, while the category under the bar is cut to 12
    // characters. A value without a meaning repeats its symbol in the brackets.
    rows.push_back(n.value->symbol + " (" + (n.value->meaning.empty() ? n.value->symbol : n.value->meaning) +
                   ") = " + figures_number(n.x));
  }
  const std::string& unit = group[0].value->unit;
  const std::string y_title = unit.empty() || unit == "1" ? std::string("Value") : "Value (" + unit + ")";

  FigureContent content;
  content.body = figures_bar_chart(categories, std::span(&series, 1), {}, "", y_title, context.summary);
  if (content.body.empty()) return std::nullopt;
  std::string lead;
  if (m == 1) {
    content.title = figures_computed_title(figures_strip_parenthetical(
        figures_output_axis_title(context.answer_values, TrackedQuantity{group[0].value->symbol, std::nullopt})));
    lead = "The answer";
  } else {
    content.title = "The computed values side by side";
    lead = "Every answer of one unit";
  }
  content.caption = lead + " for your inputs: " + figures_join(rows, "; ") + ".";
  return content;
}

std::optional<FigureContent> figures_named_values(const FigureContext& context, std::size_t minimum) {
  for (const AnswerValue& v : context.answer_values) {
    if (!v.value.is_object()) continue;
    // Both parts must be there for an object to count as a complex number; one with only "re" is
    // still considered.
    if (v.value.find("re") != nullptr && v.value.find("im") != nullptr) continue;
    const auto members = v.value.members();
    // Counts members of every kind, so an object of 31 members is passed over even if few are
    // numbers. The lower bound only saves work here, since the numeric members are counted again
    // below.
    if (members.size() < minimum || members.size() > kNamedMembersMax) continue;
    std::vector<std::pair<std::string, double>> named;
    for (const json::JsonMember& member : members)
      if (const std::optional<double> x = figures_json_finite(member.value)) named.emplace_back(member.key, *x);
    // With a minimum of 3, an object of four members of which two are numbers passes the earlier
    // test, fails here, and the search goes on to the next answer.
    if (named.size() < minimum) continue;

    const std::string axis = figures_output_axis_title(context.answer_values, TrackedQuantity{v.symbol, std::nullopt});
    std::vector<std::string> categories;
    BarSeries series{v.symbol, {}};
    std::vector<std::string> listed;
    for (const auto& [key, x] : named) {
      categories.push_back(figures_truncate(key, kMemberCategoryMax));
      series.values.push_back(x);
      listed.push_back(key + " " + figures_number(x));
    }
    FigureContent content;
    content.body = figures_bar_chart(categories, std::span(&series, 1), {}, "", axis, context.summary);
    // An empty chart ends the search; later answers are not tried once one has qualified.
    if (content.body.empty()) return std::nullopt;
    const std::string plain = figures_strip_parenthetical(axis);
    content.title = figures_computed_title(plain);
    content.caption = figures_capitalize(plain) + " for your inputs: " + figures_join(listed, ", ") + ".";
    return content;
  }
  return std::nullopt;
}

namespace {

// A cell whose value is not written would otherwise read as a value not there: the caption counts
// them.
std::string left_out_note(std::size_t left_out, std::size_t cells) {
  if (left_out == 0) return {};
  // The leading space joins the note to the caption's last sentence: 1 of 12 gives " 1 of the 12
  // values is too wide to write in its cell."
  return " " + std::to_string(left_out) + " of the " + std::to_string(cells) + (left_out == 1 ? " values is" : " values are") +
         " too wide to write in " + (left_out == 1 ? "its cell" : "their cells") + ".";
}

}  // namespace

std::optional<FigureContent> figures_matrix_heat_map(const FigureContext& context) {
  for (const AnswerValue& v : context.answer_values) {
    if (v.symbol.find("edge") != std::string::npos) continue;
    const std::optional<Grid> grid = figures_json_matrix(v.value);
    // The product counts entries, so a 1 x 1 matrix is passed over and a single row of two is
    // enough. Reading the first row relies on a returned grid having at least one.
    if (!grid || grid->size() * (*grid)[0].size() < 2) continue;
    const std::size_t rows = grid->size();
    const std::size_t columns = (*grid)[0].size();
    std::vector<std::string> row_labels;
    std::vector<std::string> column_labels;
    // Row and column labels count from 1, as matrix entries are usually numbered.
    for (std::size_t i = 0; i < rows; ++i) row_labels.push_back(std::to_string(i + 1));
    for (std::size_t i = 0; i < columns; ++i) column_labels.push_back(std::to_string(i + 1));
    FigureContent content;
    const MatrixCells cells = figures_matrix_cells_counted(*grid, row_labels, column_labels, context.summary);
    content.body = cells.body;
    const std::string name = figures_truncate(v.meaning.empty() ? v.symbol : v.meaning, kMatrixNameMax);
    // The size is added after the name has been shortened, so a long meaning cannot push it out of
    // the title.
    content.title = figures_computed_title(name) + " (" + std::to_string(rows) + " x " + std::to_string(columns) + ")";
    content.caption = "Each cell is one entry of " + v.symbol +
                      " for your inputs (row by row; shade by size and sign)." + left_out_note(cells.left_out, rows * columns);
    return content;
  }
  return std::nullopt;
}

}  // namespace qv::figures
