// Member readers of the pack document: texts, lists of texts, booleans, input bounds, length bounds,
// default values and expression members.
#include <charconv>
#include <cmath>
#include <system_error>

#include "num/float_text.hpp"
#include "num/parse_float.hpp"
#include "pack/pack_fields.hpp"
#include "unicode/unicode.hpp"

namespace qv::pack {

// Absent, mistyped and empty members all come out as "", so a caller that must tell them apart
// looks the member up itself, as read_output does for "expr".
std::string json_string_field(const json::JsonValue& value, std::string_view name) {
  const json::JsonValue* member = value.find(name);
  return member != nullptr && member->is_string() ? member->as_string() : std::string();
}

// Skipped elements leave no gap: ["1", 2, "3"] gives two texts with "3" at index 1. This matters
// to read_kind, which assigns exponents by position.
std::vector<std::string> json_string_list(const json::JsonValue& value, std::string_view name) {
  std::vector<std::string> texts;
  const json::JsonValue* member = value.find(name);
  if (member == nullptr || !member->is_array()) return texts;
  for (const json::JsonValue& item : member->items()) {
    if (item.is_string()) texts.push_back(item.as_string());
  }
  return texts;
}

std::expected<std::vector<expr::ExprTree>, std::string> pack_expr_list(const json::JsonValue* value) {
  if (value == nullptr || !value->is_array()) return std::unexpected(std::string("expected a list"));
  return expr::expr_list_from_json(value->items());
}

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  // Equal lengths keep lower[i] in range below and stop a prefix such as "infin" from matching
  // "infinity".
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool is_plain_float_literal(std::string_view text) {
  // Only one sign is removed, so "+-1" reaches the digit scan as "-1", finds no digit and is
  // refused.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (equals_ignoring_ascii_case(text, "inf") || equals_ignoring_ascii_case(text, "infinity") ||
      equals_ignoring_ascii_case(text, "nan")) {
    return true;
  }
  std::size_t i = 0;
  // One counter serves both sides of the point, so "5." and ".5" pass while "." and an empty text
  // fail.
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  // Anything left over refuses the text: "1_000" stops the scan at index 1 of 5.
  return i == text.size();
}

namespace detail {
namespace {

template <typename Int>
std::optional<Int> whole_text_as(std::string_view text) {
  Int n{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, n);
  // Both tests are needed: "50.0" converts without an error but stops at the point, while a number
  // too large for Int is consumed whole and reports an error.
  if (error != std::errc() || stop != end) return std::nullopt;
  return n;
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    unicode::CodePoint c = unicode::unicode_decode(text);
    if (!unicode::unicode_is_white_space(c.value)) break;
    // Removing the whole code point keeps a multi-byte space from being split. A blank text is
    // used up here, and the second loop then has nothing to do.
    text.remove_prefix(c.length);
  }
  while (!text.empty()) {
    unicode::CodePoint c = unicode::unicode_decode_last(text);
    if (!unicode::unicode_is_white_space(c.value)) break;
    text.remove_suffix(c.length);
  }
  return text;
}

}  // namespace

bool json_bool_field(const json::JsonValue& value, std::string_view name, bool otherwise) {
  const json::JsonValue* member = value.find(name);
  return member != nullptr && member->is_bool() ? member->as_bool() : otherwise;
}

std::optional<InputLimit> read_input_limit(const json::JsonValue* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const std::string_view text = value->number_text();
  // An integral bound keeps its integer text ("50", not "50.0"), which the refusal messages quote.
  if (std::optional<std::int64_t> n = whole_text_as<std::int64_t>(text)) {
    // Above 2^53 the two parts can differ: 9007199254740993 keeps all its digits in the text,
    // while the double rounds to 9007199254740992.
    return InputLimit{static_cast<double>(*n), std::to_string(*n)};
  }
  std::optional<double> x = num::coerce_parse_float(text);
  // A literal such as 1e999 is read as infinity, not refused, so finiteness has to be tested
  // separately.
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return InputLimit{*x, num::num_float_repr(*x)};
}

std::optional<std::uint64_t> read_count(const json::JsonValue* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const std::string_view text = value->number_text();
  for (char c : text) {
    // The spelling decides, not the value: 1e2 and 5.0 give no count although they are whole.
    if (!is_digit(c)) return std::nullopt;
  }
  return whole_text_as<std::uint64_t>(text);
}

Loaded<double> read_default_value(const json::JsonValue* value, std::string_view relation_key) {
  if (value != nullptr && value->is_number()) {
    std::optional<double> x = num::coerce_parse_float(value->number_text());
    return x && std::isfinite(*x) ? *x : 0.0;
  }
  if (value != nullptr && value->is_string()) {
    // The strict check accepts no white space, so trimming comes first; a string of blanks
    // therefore gets the empty-string error.
    std::string_view text = trim_white_space(value->as_string());
    if (text.empty()) return std::unexpected(std::string("cannot parse float from empty string"));
    std::optional<double> x;
    if (is_plain_float_literal(text)) x = num::coerce_parse_float(text);
    if (!x) return std::unexpected(std::string("invalid float literal"));
    // Unlike the number branch, a string may yield a non-finite default: "inf", "nan" and "1e999"
    // all pass.
    return *x;
  }
  // Reached when the value is absent, null, a boolean, a list or an object.
  return std::unexpected(std::string(relation_key) + ": bad default");
}

Loaded<expr::ExprTree> read_expr(const json::JsonValue* value) { return expr::expr_from_json(value); }

}  // namespace detail
}  // namespace qv::pack
