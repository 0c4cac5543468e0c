// The readers shared by every list type: one finite number (coerce_number), the items of a JSON
// list or object (coerce_json_row) and the number tokens of a text (split_number_tokens).
#include <cmath>
#include <limits>

#include "coerce/coerce_internal.hpp"
#include "num/parse_float.hpp"
#include "py/numeric_builtins.hpp"
#include "unicode/unicode.hpp"

namespace qv::coerce {
namespace detail {

std::string message(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view p : parts) size += p.size();
  std::string out;
  out.reserve(size);
  for (std::string_view p : parts) out += p;
  return out;
}

std::string_view trim(std::string_view text) { return py::trim_white_space(text); }

std::optional<std::string> count_refusal(const InputSpec& spec, std::size_t count) {
  if (spec.min_length && count < *spec.min_length)
    return message({spec.symbol, ": needs at least ", std::to_string(*spec.min_length), " entries, got ",
                    std::to_string(count)});
  if (spec.max_length && count > *spec.max_length)
    return message({spec.symbol, ": allows at most ", std::to_string(*spec.max_length), " entries, got ",
                    std::to_string(count)});
  return std::nullopt;
}

}  // namespace detail

namespace {

using detail::message;
using json::JsonValue;

constexpr std::string_view kMinusSign = "\u2212";

// A typed number: U+2212 read as "-", "," dropped as a thousands separator (so "1,5" is 15 here;
// the list readers have already cut lists at commas), then Python's float syntax.
std::optional<double> parse_number_text(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, kMinusSign.size()) == kMinusSign) {
      cleaned += '-';
      i += kMinusSign.size();
    } else {
      if (text[i] != ',') cleaned += text[i];
      ++i;
    }
  }
  return num::coerce_parse_float(cleaned);
}

}  // namespace

std::expected<double, std::string> coerce_number(InputRef value, std::string_view symbol) {
  auto not_a_number = [&] { return std::unexpected(message({symbol, ": ", input_repr(value), " is not a number"})); };
  double x = 0.0;
  switch (value.kind()) {
    case InputValueKind::Int: x = static_cast<double>(std::get<2>(value.data)); break;
    case InputValueKind::Float: x = std::get<3>(value.data); break;
    case InputValueKind::Text: {
      auto parsed = parse_number_text(std::get<1>(value.data));
      if (!parsed) return not_a_number();
      x = *parsed;
      break;
    }
    case InputValueKind::Json: {
      const JsonValue& j = value.json();
      std::optional<double> parsed;
      if (j.is_bool()) return std::unexpected(message({symbol, ": expected a number, got ", j.as_bool() ? "True" : "False"}));
      if (j.is_string()) parsed = parse_number_text(j.as_string());
      if (j.is_number()) parsed = json_number_finite(j.number_text());
      if (!parsed) return not_a_number();
      x = *parsed;
      break;
    }
  }
  if (!std::isfinite(x)) return std::unexpected(message({symbol, ": ", input_repr(value), " is not a finite number"}));
  return x;
}

std::optional<std::vector<RowItem>> coerce_json_row(InputRef value) {
  if (value.kind() != InputValueKind::Json) return std::nullopt;
  const JsonValue& j = value.json();
  std::vector<RowItem> row;
  if (j.is_object()) {
    row.reserve(j.members().size());
    for (const json::JsonMember& m : j.members()) row.emplace_back(std::in_place_index<1>, m.key);
    return row;
  }
  if (!j.is_array()) return std::nullopt;
  row.reserve(j.items().size());
  for (const JsonValue& item : j.items()) {
    if (item.is_number()) {
      if (auto n = json_number_int64(item.number_text())) {
        row.emplace_back(std::in_place_index<2>, *n);
      } else {
        row.emplace_back(std::in_place_index<3>, json_number_finite(item.number_text()).value_or(std::numeric_limits<double>::quiet_NaN()));
      }
    } else if (item.is_string()) {
      row.emplace_back(std::in_place_index<1>, item.as_string());
    } else {
      row.emplace_back(std::in_place_index<0>, &item);
    }
  }
  return row;
}

std::vector<std::string_view> split_number_tokens(std::string_view text) {
  text = detail::trim(text);
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unicode::CodePoint c = unicode::unicode_decode(text.substr(i));
    if (c.value == ',' || c.value == ';' || unicode::unicode_is_white_space(c.value)) {
      if (i > start) tokens.push_back(text.substr(start, i - start));
      start = i + c.length;
    }
    i += c.length;
  }
  if (text.size() > start) tokens.push_back(text.substr(start));
  return tokens;
}

}  // namespace qv::coerce
