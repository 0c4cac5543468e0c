// explain_read_input: a vector or matrix input read by the engine's own coercion, written as JSON.
#include "explain/inputs.hpp"

#include <cmath>
#include <span>
#include <variant>

#include "coerce/coerce.hpp"
#include "num/float_text.hpp"

namespace qv::explain {
namespace {

// Rereads a vector or matrix input through the engine's coercion and writes the resulting doubles
// as JSON number text. A flat vector goes through one helper once, and a matrix goes through it
// once per row. A single infinite or NaN entry discards the whole result, so no partial list or
// matrix gets out.
std::optional<json::JsonValue> number_list(std::span<const double> entries) {
  json::JsonValue list = json::JsonValue::array();
  for (double x : entries) {
    if (!std::isfinite(x)) return std::nullopt;
    list.push(json::JsonValue::number(num::num_json_float_text(x)));
  }
  return list;
}

}  // namespace

std::optional<json::JsonValue> explain_read_input(std::string_view type, const coerce::InputValue& value) {
  if (type != "vector" && type != "matrix") return std::nullopt;
  coerce::InputSpec spec;
  spec.symbol = "value";
  spec.type = type;
  const coerce::CoerceResult read = coerce::coerce_input(spec, value);
  if (!read) return std::nullopt;
  if (const auto* vector = std::get_if<py::InputVector>(&*read)) return number_list(*vector);
  // The pointer is null when the read holds neither a vector nor a matrix, so it must be tested
  // before the loop dereferences it.
  const auto* matrix = std::get_if<py::InputMatrix>(&*read);
  if (matrix == nullptr) return std::nullopt;
  json::JsonValue rows = json::JsonValue::array();
  for (const std::vector<double>& row : *matrix) {
    std::optional<json::JsonValue> entries = number_list(row);
    if (!entries) return std::nullopt;
    rows.push(std::move(*entries));
  }
  return rows;
}

}  // namespace qv::explain
