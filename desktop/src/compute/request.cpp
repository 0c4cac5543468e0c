// The request of a capability form: rows trimmed, blank and target rows left out, units joined to
// their values. The request carries every value as a JSON text, which the engine reads itself; the
// answer inputs carry the same values typed (vectors and matrices as read), for the explanation.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "compute/compute.hpp"
#include "explain/inputs.hpp"
#include "json/json.hpp"
#include "num/decimal.hpp"
#include "num/float_text.hpp"
#include "num/parse_float.hpp"
#include "pack/pack.hpp"
#include "unicode/unicode.hpp"

namespace qv::compute {
namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view without_sign(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return text;
}

// [+-]digits, written as a JSON integer: the "+" and the leading zeros dropped (all zeros leave one),
// the "-" kept even on zero, since the explanation shows the value as it was meant.
std::optional<json::JsonValue> integer_value(std::string_view value) {
  const std::string_view digits = without_sign(value);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (!is_ascii_digit(c)) return std::nullopt;
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  std::string text = value.front() == '-' ? "-" : "";
  text += digits.substr(first);
  return json::JsonValue::number(std::move(text));
}

// A plain decimal literal (no "inf", "nan" or "_", no white space) that is a finite float, written
// in the shortest form that reads back as it. The JSON output's float text writes -0.0 as 0.0; here
// the sign is kept, as it is for the integer -0.
std::optional<json::JsonValue> float_value(std::string_view value) {
  const std::string_view body = without_sign(value);
  if (body.empty() || !(is_ascii_digit(body.front()) || body.front() == '.')) return std::nullopt;
  for (char c : body)
    if (!is_ascii_digit(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return std::nullopt;
  if (!pack::is_plain_float_literal(value)) return std::nullopt;
  const std::optional<double> x = num::coerce_parse_float(value);
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return json::JsonValue::number(*x == 0.0 && std::signbit(*x) ? std::string("-0.0") : num::num_json_float_text(*x));
}

// Whether the nearest double of a JSON integer text ("-" and digits without leading zeros) is that
// integer: always below 10^15, beyond 2^53 only for some.
bool held_by_double(std::string_view integer_text) {
  const std::string_view digits = without_sign(integer_text);
  constexpr std::size_t kAlwaysHeldDigits = 15;
  if (digits.size() <= kAlwaysHeldDigits) return true;
  const std::optional<double> x = num::coerce_parse_float(digits);
  if (!x || !std::isfinite(*x) || digits.size() > num::kExactDigitsMax) return false;
  const num::DecimalDigits exact = num::num_decimal_rounded(*x, static_cast<unsigned>(digits.size()));
  return exact.exponent == static_cast<int>(digits.size()) - 1 && exact.digits() == digits;
}

json::JsonValue typed_value(std::string_view value_type, std::string_view value) {
  // A vector or matrix is explained as the engine reads it, never with the separators or line
  // breaks the user typed; a text it cannot read is kept, as the engine's refusal will show it.
  if (std::optional<json::JsonValue> read = explain::explain_read_input(value_type, std::string(value)))
    return std::move(*read);
  if (value_type == "boolean") {
    if (pack::equals_ignoring_ascii_case(value, "true")) return json::JsonValue::boolean(true);
    if (pack::equals_ignoring_ascii_case(value, "false")) return json::JsonValue::boolean(false);
  }
  if (std::optional<json::JsonValue> integer = integer_value(value)) {
    // A number input is computed with the nearest double of what was typed, so a whole number no
    // double holds is explained as that double (9007199254740993 as 9.0072e+15, six digits that an
    // angle reduced exactly shares), never as a value the computation did not use.
    if (value_type == "number" && !held_by_double(integer->number_text()))
      if (std::optional<json::JsonValue> number = float_value(value)) return std::move(*number);
    return std::move(*integer);
  }
  if (std::optional<json::JsonValue> number = float_value(value)) return std::move(*number);
  return json::JsonValue::string(std::string(value));
}

// The insertion-ordered map's put: a key seen before keeps its place and takes the new value.
void put_member(json::JsonValue& object, std::string_view key, json::JsonValue value) {
  if (json::JsonValue* existing = object.find(key); existing != nullptr)
    *existing = std::move(value);
  else
    object.append_member(std::string(key), std::move(value));
}

}  // namespace

BuiltRequest compute_build_request(const data::ComputeRequest& request) {
  json::JsonValue inputs = json::JsonValue::object();
  json::JsonValue answer_inputs = json::JsonValue::object();
  for (const data::FormInput& row : request.rows) {
    if (request.target && row.symbol == *request.target) continue;
    const std::string_view value = unicode::unicode_trim_white_space(row.value_text);
    if (value.empty()) continue;
    std::string_view unit;
    if (!row.kind_unit.empty() && row.kind_unit != "1") unit = unicode::unicode_trim_white_space(row.unit_text);
    std::string text(value);
    if (!unit.empty()) {
      text += ' ';
      text += unit;
    }
    put_member(inputs, row.symbol, json::JsonValue::string(std::move(text)));
    json::JsonValue answer_input = json::JsonValue::object();
    answer_input.append_member("value", typed_value(row.value_type, value));
    answer_input.append_member("unit", json::JsonValue::string(std::string(unit)));
    put_member(answer_inputs, row.symbol, std::move(answer_input));
  }
  json::JsonValue object = json::JsonValue::object();
  object.append_member("key", json::JsonValue::string(request.key));
  object.append_member("inputs", std::move(inputs));
  object.append_member("target", request.target ? json::JsonValue::string(*request.target) : json::JsonValue());
  return {json::json_write(object), std::move(answer_inputs)};
}

std::string compute_request_text(const data::ComputeRequest& request) { return compute_build_request(request).text; }

}  // namespace qv::compute
