// The readers shared by every list type: one finite number (coerce_number), the items of a JSON
// list or object (coerce_json_row) and the number tokens of a text (split_number_tokens).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "coerce/coerce.hpp"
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

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of ASCII digits at the start of the text.
std::size_t digit_run(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && is_ascii_digit(text[n])) ++n;
  return n;
}

}  // namespace

std::optional<std::string> without_thousands_separators(std::string_view text) {
  const std::size_t first_comma = text.find(',');
  if (first_comma == std::string_view::npos) return std::string(text);
  const std::string_view trimmed = trim(text);
  std::size_t i = 0;
  if (trimmed.starts_with(kMinusSign)) {
    i = kMinusSign.size();
  } else if (trimmed.starts_with('+') || trimmed.starts_with('-')) {
    i = 1;
  }
  std::string out(trimmed.substr(0, i));
  const std::size_t lead = digit_run(trimmed.substr(i));
  if (lead < 1 || lead > 3) return std::nullopt;
  out += trimmed.substr(i, lead);
  i += lead;
  // Each group is a comma and exactly three digits, and the digits do not run on (nor into an
  // underscore, which would only join them to more digits).
  while (i < trimmed.size() && trimmed[i] == ',') {
    const std::size_t group = digit_run(trimmed.substr(i + 1));
    const std::size_t end = i + 1 + group;
    if (group != 3 || (end < trimmed.size() && trimmed[end] == '_')) return std::nullopt;
    out += trimmed.substr(i + 1, 3);
    i = end;
  }
  const std::string_view rest = trimmed.substr(i);
  if (rest.find(',') != std::string_view::npos) return std::nullopt;
  out += rest;
  return out;
}

}  // namespace detail

namespace {

using detail::kMinusSign;
using detail::message;
using json::JsonValue;

// A typed number: U+2212 read as "-", thousands separators dropped ("1,000"; any other comma, as
// in "1,5", makes it no number: the list readers have already cut lists at commas), then Python's
// float syntax.
std::optional<double> parse_number_text(std::string_view text) {
  if (const std::optional<double> plain = detail::plain_decimal(text)) return plain;
  // Without a comma and without the first byte of U+2212 there is nothing to clean.
  if (text.find_first_of(",\xE2") == std::string_view::npos) return num::coerce_parse_float(text);
  std::string cleaned;
  cleaned.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, kMinusSign.size()) == kMinusSign) {
      cleaned += '-';
      i += kMinusSign.size();
    } else {
      cleaned += text[i];
      ++i;
    }
  }
  std::optional<std::string> plain = detail::without_thousands_separators(cleaned);
  if (!plain) return std::nullopt;
  return num::coerce_parse_float(*plain);
}

}  // namespace

std::expected<double, std::string> coerce_number(InputRef value, std::string_view symbol) {
  auto not_a_number = [&] { return std::unexpected(message({symbol, ": ", input_repr(value), " is not a number"})); };
  double x = 0.0;
  switch (value.kind()) {
    case InputValueKind::Int: x = static_cast<double>(std::get<2>(value.data)); break;
    case InputValueKind::Float: x = std::get<3>(value.data); break;
    case InputValueKind::Text: {
      const std::string_view text = std::get<1>(value.data);
      auto parsed = parse_number_text(text);
      if (!parsed) return not_a_number();
      if (auto refusal = below_floats_refusal(symbol, input_repr(value), text, *parsed)) return std::unexpected(*refusal);
      if (auto refusal = beyond_floats_refusal(symbol, input_repr(value), text, *parsed)) return std::unexpected(*refusal);
      x = *parsed;
      break;
    }
    case InputValueKind::Json: {
      const JsonValue& j = value.json();
      std::optional<double> parsed;
      if (j.is_bool()) return std::unexpected(message({symbol, ": expected a number, got ", j.as_bool() ? "True" : "False"}));
      if (j.is_string()) parsed = parse_number_text(j.as_string());
      // A JSON number past the largest float is read as its infinity, for the refusal to name it.
      if (j.is_number()) parsed = json_number_finite(j.number_text()).or_else([&] { return parse_number_text(j.number_text()); });
      if (!parsed) return not_a_number();
      // A JSON number is named by its own text: its float, 0.0, is not what was written.
      const std::string_view text = j.is_string() ? std::string_view(j.as_string()) : j.number_text();
      const std::string repr = j.is_string() ? input_repr(value) : std::string(text);
      if (auto refusal = below_floats_refusal(symbol, repr, text, *parsed)) return std::unexpected(*refusal);
      if (auto refusal = beyond_floats_refusal(symbol, repr, text, *parsed)) return std::unexpected(*refusal);
      x = *parsed;
      break;
    }
  }
  if (!std::isfinite(x)) return std::unexpected(message({symbol, ": ", input_repr(value), " is not a finite number"}));
  return x;
}

bool written_nonzero(std::string_view text) {
  for (const char c : text) {
    if (c == 'e' || c == 'E') return false;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

namespace {

// A refusal names its input by at most this many bytes: the head (its sign and first digits) and the
// tail (its exponent), cut between code points. A number typed with 400 digits is named, not copied.
constexpr std::size_t kNamedInputMax = 48;
constexpr std::size_t kNamedHead = 24;
constexpr std::size_t kNamedTail = 16;

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string named_input(std::string_view repr) {
  if (repr.size() <= kNamedInputMax) return std::string(repr);
  std::size_t head = kNamedHead;
  while (head > 0 && is_continuation_byte(repr[head])) --head;
  std::size_t tail = repr.size() - kNamedTail;
  while (tail < repr.size() && is_continuation_byte(repr[tail])) ++tail;
  return message({repr.substr(0, head), "…", repr.substr(tail)});
}

std::optional<std::string> below_floats_refusal(std::string_view symbol, std::string_view repr, std::string_view text,
                                                double x) {
  if (x != 0.0 || !written_nonzero(text)) return std::nullopt;
  // The smallest float above zero is 2^-1074, about 4.94e-324: a typed 3e-324 reads as it, and only
  // a number nearer to 0 than to it has no float.
  return message({symbol, ": ", named_input(repr),
                  " is smaller than the smallest number this program can represent (about 5e-324)"});
}

std::optional<std::string> beyond_floats_refusal(std::string_view symbol, std::string_view repr, std::string_view text,
                                                 double x) {
  // "inf" and "nan" have no digit: they are no number past the floats but no finite number at all.
  if (!std::isinf(x) || std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return message({symbol, ": ", named_input(repr),
                  " is larger than the largest number this program can represent (about 1.8e308)"});
}

namespace detail {

InputRef json_item_ref(const JsonValue& item) {
  using Data = InputRef::Data;
  if (item.is_number()) {
    if (auto n = json_number_int64(item.number_text())) return InputRef(Data(std::in_place_index<2>, *n));
    const std::optional<double> finite = json_number_finite(item.number_text());
    // A number below the floats, or past the largest, stays JSON, so that its reading refuses it by
    // its own text.
    if (finite && (!written_nonzero(item.number_text()) || *finite != 0.0))
      return InputRef(Data(std::in_place_index<3>, *finite));
  }
  if (item.is_string()) return InputRef(Data(std::in_place_index<1>, std::string_view(item.as_string())));
  return InputRef(Data(std::in_place_index<0>, &item));
}

}  // namespace detail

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
    const InputRef::Data data = detail::json_item_ref(item).data;
    switch (data.index()) {
      case 0: row.emplace_back(std::in_place_index<0>, std::get<0>(data)); break;
      case 1: row.emplace_back(std::in_place_index<1>, std::get<1>(data)); break;
      case 2: row.emplace_back(std::in_place_index<2>, std::get<2>(data)); break;
      default: row.emplace_back(std::in_place_index<3>, std::get<3>(data)); break;
    }
  }
  return row;
}

namespace detail {

std::size_t number_token_count(std::string_view text) {
  std::size_t count = 0;
  for_each_number_token(text, [&](std::string_view) { ++count; });
  return count;
}

}  // namespace detail

std::vector<std::string_view> split_number_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  detail::for_each_number_token(text, [&](std::string_view token) { tokens.push_back(token); });
  return tokens;
}

}  // namespace qv::coerce
