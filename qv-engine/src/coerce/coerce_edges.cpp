// The edges reader: edge lists typed as text ("A-B 4, B-C 2", "A B; B C") through the runtime's
// regular expressions, and JSON lists of rows or two-character strings as callers send them.
#include <algorithm>

#include "coerce/coerce_internal.hpp"
#include "coerce/coerce_lists.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "pyre/match.hpp"
#include "pyre/pattern.hpp"

namespace qv::coerce::detail {
namespace {

using py::Value;
using py::ValueKind;

constexpr std::string_view kPieceSeparator = R"([;,]\s*)";
// What reading the text gives: the rows, or a refusal (without a message when the pattern layer
// itself failed, which these fixed patterns are not expected to make it do).
using RowsOrRefusal = std::expected<std::vector<std::vector<RowItem>>, CoerceRefusal>;

// The captured texts of the first form that matches the whole piece; an empty row when neither
// does, none on a failure of the pattern layer.
std::optional<std::vector<RowItem>> match_piece(std::span<const Value> forms, std::string_view piece) {
  const Value subject = py::make_str(piece);
  for (const Value& form : forms) {
    auto match = pyre::pyre_pattern_match(pyre::pattern_record(form), "fullmatch", subject);
    if (!match) return std::nullopt;
    if (!match->is(ValueKind::Match)) continue;
    auto groups = pyre::pyre_match_method(pyre::match_record(*match), "groups", {});
    if (!groups) return std::nullopt;
    std::vector<RowItem> row;
    for (const Value& group : py::tuple_items(*groups))
      if (group.is(ValueKind::Str)) row.emplace_back(std::in_place_index<1>, py::str_view(group));
    return row;
  }
  return std::vector<RowItem>{};
}

RowsOrRefusal text_rows(const InputSpec& spec, std::string_view text) {
  auto separator = pyre::pyre_compile(kPieceSeparator, 0);
  auto dash = pyre::pyre_compile(kEdgeDashForm, 0);
  auto space = pyre::pyre_compile(kEdgeSpaceForm, 0);
  if (!separator || !dash || !space) return refuse_shape();
  const Value forms[] = {*dash, *space};
  auto pieces = pyre::pyre_split(pyre::pattern_record(*separator), trim(text));
  if (!pieces) return refuse_shape();
  std::vector<std::vector<RowItem>> rows;
  for (const Value& piece_value : py::seq_record(*pieces).items) {
    const std::string_view piece = trim(py::str_view(piece_value));
    if (piece.empty()) continue;
    auto row = match_piece(forms, piece);
    if (!row) return refuse_shape();
    if (row->empty())
      return refuse(message({spec.symbol, ": cannot read the edge ", py::py_str_repr(piece), "; write 'A-B 4' or 'A B 4'"}));
    rows.push_back(std::move(*row));
  }
  return rows;
}

}  // namespace

CoerceResult coerce_edges(const InputSpec& spec, const InputValue& value) {
  RowsOrRefusal rows = refuse_shape();
  if (input_value_kind(value) == InputValueKind::Text) {
    rows = text_rows(spec, std::get<1>(value));
  } else if (auto json = json_element_rows(value)) {
    rows = std::move(*json);
  }
  if (!rows) return std::unexpected(std::move(rows.error()));
  py::InputEdges edges;
  edges.reserve(rows->size());
  for (const std::vector<RowItem>& row : *rows) {
    if (row.size() != 2 && row.size() != 3)
      return refuse(message({spec.symbol, ": each edge is (u, v) or (u, v, weight); got ", row_repr(row)}));
    py::InputEdge edge{std::string(trim(input_text(row[0]))), std::string(trim(input_text(row[1]))), std::nullopt};
    if (edge.u.empty() || edge.v.empty())
      return refuse(message({spec.symbol, ": an edge needs two node names; got ", row_repr(row)}));
    if (row.size() == 3) {
      auto weight = coerce_number(row[2], spec.symbol);
      if (!weight) return refuse(std::move(weight.error()));
      edge.weight = *weight;
    }
    edges.push_back(std::move(edge));
  }
  const auto weighted = std::ranges::count_if(edges, [](const py::InputEdge& e) { return e.weight.has_value(); });
  if (weighted != 0 && static_cast<std::size_t>(weighted) != edges.size())
    return refuse(message({spec.symbol, ": give a weight for every edge or for none"}));
  if (auto refusal = count_refusal(spec, edges.size())) return refuse(std::move(*refusal));
  return py::TypedInput(std::in_place_index<6>, std::move(edges));
}

}  // namespace qv::coerce::detail
