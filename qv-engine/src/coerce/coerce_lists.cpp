// The vector and matrix readers: texts as users type them ("1 2 3", "[1, 2]", "1 2; 3 4",
// "[[1, 2], [3, 4]]", rows on separate lines) and JSON lists as callers send them, and the JSON
// rows of edge lists.
#include "coerce/coerce_lists.hpp"

#include <algorithm>
#include <vector>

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

// Whether a code point ends a line: the mandatory breaks of Unicode (LF, CR, VT, FF, NEL, U+2028,
// U+2029). A line break separates matrix rows as a semicolon does.
bool is_line_break(char32_t c) {
  return c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Calls row(text) for each piece of `t` cut at every ";" and line break, blank pieces dropped. The
// ASCII cuts are found eight bytes at a time and a code point beyond ASCII is decoded where it
// starts, as in for_each_number_token.
template <class Row>
void for_each_line_row(std::string_view t, Row&& row) {
  std::size_t start = 0;
  for (std::size_t i = 0; (i = find_sought_byte(t, i, kRowSeparatorBytes)) < t.size();) {
    std::size_t length = 1;
    if (static_cast<unsigned char>(t[i]) >= 0x80) {
      const unicode::CodePoint c = unicode::unicode_decode(t.substr(i));
      if (!is_line_break(c.value)) {
        i += c.length;
        continue;
      }
      length = c.length;
    }
    if (!is_blank(t.substr(start, i - start))) row(t.substr(start, i - start));
    i += length;
    start = i;
  }
  if (!is_blank(t.substr(start))) row(t.substr(start));
}

// Calls row(text) for each row text of a matrix typed as text (already trimmed), in order, blank
// rows dropped. A semicolon and a line break separate rows wherever they stand, also inside nested
// brackets: "[[1 2; 3 4]]" and "1 2\n3 4" are two rows, as "[[1, 2], [3, 4]]" and "1 2; 3 4" are.
template <class Row>
void for_each_matrix_row(std::string_view t, Row&& row) {
  // One pair of brackets around rows cut by semicolons or line breaks, "[1 2; 3 4]" as questions
  // write matrices: the pair goes. With brackets inside ("[1, 2]; [3, 4]") each row keeps its own.
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']' &&
      t.substr(1, t.size() - 2).find_first_of("[]") == std::string_view::npos)
    return for_each_line_row(t.substr(1, t.size() - 2), row);
  if (!(t.size() >= 2 && t.starts_with("[["))) return for_each_line_row(t, row);
  // Nested brackets: the outer brackets go, and "], [" (with or without the comma and blanks)
  // separates the rows.
  const std::size_t first = t.find_first_not_of("[]");
  if (first == std::string_view::npos) return;
  t = t.substr(first, t.find_last_not_of("[]") + 1 - first);
  std::size_t start = 0;
  for (std::size_t i = t.find(']'); i != std::string_view::npos; i = t.find(']', i + 1)) {
    if (std::size_t length = row_separator_at(t, i)) {
      for_each_line_row(t.substr(start, i - start), row);
      start = i + length;
      i = start - 1;
    }
  }
  for_each_line_row(t.substr(start), row);
}

std::string too_many_entries(const InputSpec& spec, std::size_t count) {
  return message({spec.symbol, ": allows at most ", std::to_string(kMatrixEntriesMax), " entries, got ",
                  std::to_string(count)});
}

// The matrix being read and its first fault. Each cell is converted when it is met, so no row of
// intermediate items is held: a read matrix costs its doubles and little more.
class MatrixBuilder {
 public:
  explicit MatrixBuilder(const InputSpec& spec) : spec_(spec) {}

  void start_row(std::size_t cells) {
    if (fault_) return;
    matrix_.emplace_back().reserve(cells);
  }
  void add(InputRef cell) {
    if (fault_) return;
    if (cell.kind() == InputValueKind::Text) {
      if (const std::optional<double> plain = plain_decimal(std::get<1>(cell.data))) {
        matrix_.back().push_back(*plain);
        return;
      }
    }
    auto x = coerce_number(cell, spec_.symbol);
    if (!x) {
      fault_ = std::move(x.error());
      return;
    }
    matrix_.back().push_back(*x);
  }
  // The matrix when every cell read; it must then be rectangular with a non-empty first row.
  CoerceResult finish() && {
    if (fault_) return refuse(std::move(*fault_));
    const bool rectangular =
        !matrix_.empty() && !matrix_.front().empty() &&
        std::ranges::all_of(matrix_, [&](const auto& r) { return r.size() == matrix_.front().size(); });
    if (!rectangular) {
      // A matrix without a single entry has no unequal rows: the refusal says what it got.
      const bool empty = std::ranges::all_of(matrix_, [](const auto& r) { return r.empty(); });
      return refuse(message({spec_.symbol, ": expected a rectangular matrix (rows of equal length)",
                             empty ? ", got an empty matrix" : ""}));
    }
    return py::TypedInput(std::in_place_index<5>, std::move(matrix_));
  }

 private:
  const InputSpec& spec_;
  py::InputMatrix matrix_;
  std::optional<std::string> fault_;
};

// The entries are counted before any is read, so an oversized matrix costs one pass over its text.
CoerceResult matrix_from_text(const InputSpec& spec, std::string_view text) {
  struct RowText {
    std::string_view text;
    std::size_t tokens;
  };
  std::vector<RowText> rows;
  std::size_t count = 0;
  for_each_matrix_row(trim(text), [&](std::string_view row) {
    rows.push_back({row, number_token_count(row)});
    count += rows.back().tokens;
  });
  if (count > kMatrixEntriesMax) return refuse(too_many_entries(spec, count));
  MatrixBuilder builder(spec);
  for (const RowText& row : rows) {
    builder.start_row(row.tokens);
    for_each_number_token(row.text, [&](std::string_view token) { builder.add(text_ref(token)); });
  }
  return std::move(builder).finish();
}

// A JSON matrix is a list whose every element is a row: a list of numbers, or a string that is a
// row text read by the vector rules ("1 2" is [1, 2], "12" is [12]). An object, at the top or as a
// row, is no matrix: reading its keys as numbers answered for an input the user never wrote. The
// shape of every row is looked at, and the entries counted, before any entry is read.
CoerceResult matrix_from_json(const InputSpec& spec, const InputValue& value) {
  const json::JsonValue* list = input_value_kind(value) == InputValueKind::Json ? &std::get<0>(value) : nullptr;
  if (list == nullptr || !list->is_array()) return refuse_shape();
  std::size_t count = 0;
  for (const json::JsonValue& row : list->items()) {
    if (row.is_array()) {
      count += row.items().size();
    } else if (row.is_string()) {
      count += number_token_count(row.as_string());
    } else {
      return refuse_shape();
    }
  }
  if (count > kMatrixEntriesMax) return refuse(too_many_entries(spec, count));
  MatrixBuilder builder(spec);
  for (const json::JsonValue& row : list->items()) {
    if (row.is_string()) {
      builder.start_row(number_token_count(row.as_string()));
      for_each_number_token(row.as_string(), [&](std::string_view token) { builder.add(text_ref(token)); });
    } else {
      builder.start_row(row.items().size());
      for (const json::JsonValue& cell : row.items()) builder.add(json_item_ref(cell));
    }
  }
  return std::move(builder).finish();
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

// The entries of a vector value without reading any: its tokens, or the items or keys of a JSON
// list or object; none for a value that has no entries to count (coerce_json_row refuses it).
std::optional<std::size_t> vector_entry_count(const InputValue& value) {
  if (input_value_kind(value) == InputValueKind::Text) return number_token_count(std::get<1>(value));
  if (input_value_kind(value) != InputValueKind::Json) return std::nullopt;
  const json::JsonValue& j = std::get<0>(value);
  if (j.is_array()) return j.items().size();
  if (j.is_object()) return j.members().size();
  return std::nullopt;
}

CoerceResult coerce_vector(const InputSpec& spec, const InputValue& value) {
  // A vector takes the matrices' entry limit, counted before any entry is read: four million
  // entries otherwise cost seconds and gigabytes before the count is looked at. Past the limit a
  // declared maximum, always below it, is the bound the message names.
  const std::optional<std::size_t> count = vector_entry_count(value);
  if (count && *count > kVectorEntriesMax) {
    const std::size_t most = spec.max_length ? std::min<std::uint64_t>(*spec.max_length, kVectorEntriesMax) : kVectorEntriesMax;
    return refuse(message({spec.symbol, ": allows at most ", std::to_string(most), " entries, got ", std::to_string(*count)}));
  }
  py::InputVector vector;
  auto add = [&](InputRef entry) -> std::optional<std::string> {
    auto x = coerce_number(entry, spec.symbol);
    if (!x) return std::move(x.error());
    vector.push_back(*x);
    return std::nullopt;
  };
  if (input_value_kind(value) == InputValueKind::Text) {
    // The tokens are read as they are cut; after the first that is no number the rest are passed
    // over, so its refusal is the one given.
    vector.reserve(*count);
    std::optional<std::string> refusal;
    for_each_number_token(std::get<1>(value), [&](std::string_view token) {
      if (refusal) return;
      if (const std::optional<double> plain = plain_decimal(token)) {
        vector.push_back(*plain);
      } else {
        refusal = add(text_ref(token));
      }
    });
    if (refusal) return refuse(std::move(*refusal));
  } else if (input_value_kind(value) == InputValueKind::Json && std::get<0>(value).is_array()) {
    // Each item is read as coerce_json_row would hand it over, without the row of copies between.
    const std::span<const json::JsonValue> items = std::get<0>(value).items();
    vector.reserve(items.size());
    for (const json::JsonValue& item : items)
      if (auto refusal = add(json_item_ref(item))) return refuse(std::move(*refusal));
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
  if (input_value_kind(value) == InputValueKind::Text) return matrix_from_text(spec, std::get<1>(value));
  return matrix_from_json(spec, value);
}

}  // namespace qv::coerce::detail
