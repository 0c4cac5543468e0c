// The vector and matrix readers: texts as users type them ("1 2 3", "[1, 2]", "1 2; 3 4",
// "[[1, 2], [3, 4]]") and JSON lists as callers send them, and the JSON rows shared with edges.
#include "coerce/coerce_lists.hpp"

#include <algorithm>

#include "coerce/coerce_internal.hpp"
#include "unicode/unicode.hpp"

namespace qv::coerce::detail {
namespace {

bool is_blank(std::string_view text) { return trim(text).empty(); }

// The length of the row separator "]" ws* ","? ws* "[" that starts at text[i], or 0.
std::size_t row_separator_at(std::string_view text, std::size_t i) {
  if (text[i] != ']') return 0;
  auto skip_white = [&](std::size_t j) {
    while (j < text.size()) {
      const unicode::CodePoint c = unicode::unicode_decode(text.substr(j));
      if (!unicode::unicode_is_white_space(c.value)) break;
      j += c.length;
    }
    return j;
  };
  std::size_t j = skip_white(i + 1);
  if (j < text.size() && text[j] == ',') j = skip_white(j + 1);
  return j < text.size() && text[j] == '[' ? j + 1 - i : 0;
}

// The row texts of a matrix typed as text, blank rows dropped.
std::vector<std::string_view> matrix_row_texts(std::string_view t) {
  std::vector<std::string_view> rows;
  auto keep = [&](std::string_view row) {
    if (!is_blank(row)) rows.push_back(row);
  };
  if (t.size() >= 2 && t.starts_with("[[")) {
    // Nested brackets: the outer brackets go, and "], [" (with or without the comma and blanks)
    // separates the rows.
    const std::size_t first = t.find_first_not_of("[]");
    if (first == std::string_view::npos) return rows;
    t = t.substr(first, t.find_last_not_of("[]") + 1 - first);
    std::size_t start = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (std::size_t length = row_separator_at(t, i)) {
        keep(t.substr(start, i - start));
        start = i + length;
        i = start - 1;
      }
    }
    keep(t.substr(start));
    return rows;
  }
  std::size_t start = 0;
  for (std::size_t cut = t.find(';'); cut != std::string_view::npos; cut = t.find(';', start)) {
    keep(t.substr(start, cut - start));
    start = cut + 1;
  }
  keep(t.substr(start));
  return rows;
}

InputRef cell_ref(std::string_view token) { return text_ref(token); }
InputRef cell_ref(const RowItem& item) { return InputRef(item); }

// Converts every cell with coerce_number, row by row; then the matrix must be rectangular with a
// non-empty first row.
template <class Cell>
CoerceResult convert_matrix(const InputSpec& spec, const std::vector<std::vector<Cell>>& rows) {
  py::InputMatrix matrix;
  matrix.reserve(rows.size());
  for (const auto& row : rows) {
    std::vector<double>& out = matrix.emplace_back();
    out.reserve(row.size());
    for (const Cell& cell : row) {
      auto x = coerce_number(cell_ref(cell), spec.symbol);
      if (!x) return refuse(std::move(x.error()));
      out.push_back(*x);
    }
  }
  const bool rectangular = !matrix.empty() && !matrix.front().empty() &&
                           std::ranges::all_of(matrix, [&](const auto& r) { return r.size() == matrix.front().size(); });
  if (!rectangular) return refuse(message({spec.symbol, ": expected a rectangular matrix (rows of equal length)"}));
  return py::TypedInput(std::in_place_index<5>, std::move(matrix));
}

// The characters (code points; an ill-formed byte counts as one) of a text, each one Text item.
std::vector<RowItem> character_items(std::string_view text) {
  std::vector<RowItem> items;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = unicode::unicode_decode(text.substr(i)).length;
    items.emplace_back(std::in_place_index<1>, text.substr(i, length));
    i += length;
  }
  return items;
}

}  // namespace

std::optional<std::vector<std::vector<RowItem>>> json_element_rows(const InputValue& value) {
  auto elements = coerce_json_row(value);
  if (!elements) return std::nullopt;
  std::vector<std::vector<RowItem>> rows;
  rows.reserve(elements->size());
  for (const RowItem& element : *elements) {
    auto row = element.index() == 1 ? character_items(std::get<1>(element)) : coerce_json_row(element);
    if (!row) return std::nullopt;
    rows.push_back(std::move(*row));
  }
  return rows;
}

CoerceResult coerce_vector(const InputSpec& spec, const InputValue& value) {
  py::InputVector vector;
  auto add = [&](InputRef entry) -> std::optional<std::string> {
    auto x = coerce_number(entry, spec.symbol);
    if (!x) return std::move(x.error());
    vector.push_back(*x);
    return std::nullopt;
  };
  if (input_value_kind(value) == InputValueKind::Text) {
    for (std::string_view token : split_number_tokens(std::get<1>(value)))
      if (auto refusal = add(text_ref(token))) return refuse(std::move(*refusal));
  } else {
    auto row = coerce_json_row(value);
    if (!row) return refuse_shape();
    for (const RowItem& item : *row)
      if (auto refusal = add(item)) return refuse(std::move(*refusal));
  }
  if (auto refusal = count_refusal(spec, vector.size())) return refuse(std::move(*refusal));
  return py::TypedInput(std::in_place_index<4>, std::move(vector));
}

CoerceResult coerce_matrix(const InputSpec& spec, const InputValue& value) {
  if (input_value_kind(value) == InputValueKind::Text) {
    std::vector<std::vector<std::string_view>> rows;
    for (std::string_view row : matrix_row_texts(trim(std::get<1>(value))))
      rows.push_back(split_number_tokens(row));
    return convert_matrix(spec, rows);
  }
  auto rows = json_element_rows(value);
  if (!rows) return refuse_shape();
  return convert_matrix(spec, *rows);
}

}  // namespace qv::coerce::detail
