// The dispatch of coerce_input on the declared type, and the readers of the single-value types:
// text, choice, integer and boolean.
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "coerce/coerce_internal.hpp"
#include "coerce/coerce_lists.hpp"
#include "num/float_text.hpp"
#include "py/repr.hpp"
#include "unicode/unicode.hpp"

namespace qv::coerce {
namespace {

using detail::kMinusSign;
using detail::message;
using detail::refuse;
using detail::trim;
using json::JsonValue;

// The largest integer up to which every integer is a float: larger floats are refused as whole
// numbers, since the integer the user meant may not be the one the float holds. 2^53 itself is
// accepted.
constexpr double kLargestExactInteger = 9007199254740992.0;

const JsonValue* json_of(const InputValue& value) {
  return input_value_kind(value) == InputValueKind::Json ? &std::get<0>(value) : nullptr;
}

CoerceResult coerce_text(const InputSpec& spec, const InputValue& value) {
  if (input_value_kind(value) == InputValueKind::Text) {
    const std::string& text = std::get<1>(value);
    if (auto refusal = detail::count_refusal(spec, unicode::unicode_length(text))) return refuse(std::move(*refusal));
    return py::TypedInput(std::in_place_index<2>, text);
  }
  // A JSON string is taken as sent: the length bounds are for what a user typed.
  if (const JsonValue* j = json_of(value); j && j->is_string()) return py::TypedInput(std::in_place_index<2>, j->as_string());
  return refuse(message({spec.symbol, ": expected text, got ", input_repr(value)}));
}

CoerceResult coerce_choice(const InputSpec& spec, const InputValue& value) {
  const std::string wanted = unicode::unicode_to_lower(trim(input_text(value)));
  for (const std::string& choice : spec.choices)
    if (unicode::unicode_to_lower(choice) == wanted) return py::TypedInput(std::in_place_index<2>, choice);
  std::string joined;
  for (std::size_t i = 0; i < spec.choices.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += spec.choices[i];
  }
  return refuse(message({spec.symbol, ": one of ", joined, "; got ", input_repr(value)}));
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A trimmed text without thousands separators that reads as an integer: a sign ("+", "-" or
// U+2212), a digit, then only digits and "_" (dropped).
bool looks_like_integer(std::string_view t) {
  if (t.starts_with(kMinusSign)) {
    t.remove_prefix(kMinusSign.size());
  } else if (t.starts_with('+') || t.starts_with('-')) {
    t.remove_prefix(1);
  }
  if (t.empty() || !is_ascii_digit(t.front())) return false;
  for (char c : t)
    if (!is_ascii_digit(c) && c != '_') return false;
  return true;
}

// The integer of a text that looks_like_integer accepted; none when it does not fit in 64 bits.
std::optional<std::int64_t> read_integer_text(std::string_view t) {
  std::string digits;
  if (t.starts_with(kMinusSign)) {
    digits += '-';
    t.remove_prefix(kMinusSign.size());
  } else if (t.starts_with('-')) {
    digits += '-';
    t.remove_prefix(1);
  } else if (t.starts_with('+')) {
    t.remove_prefix(1);
  }
  for (char c : t)
    if (is_ascii_digit(c)) digits += c;
  std::int64_t n = 0;
  const char* end = digits.data() + digits.size();
  auto [stop, error] = std::from_chars(digits.data(), end, n);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return n;
}

// The trimmed text of a Text value that looks like an integer once its thousands separators are
// dropped; none otherwise (a comma that separates no thousands, as in "6,4", leaves the text to
// coerce_number, which refuses it).
std::optional<std::string> integer_text(const InputValue& value) {
  if (input_value_kind(value) != InputValueKind::Text) return std::nullopt;
  std::optional<std::string> plain = detail::without_thousands_separators(trim(std::get<1>(value)));
  if (!plain || !looks_like_integer(*plain)) return std::nullopt;
  return plain;
}

CoerceResult coerce_integer(const InputSpec& spec, const InputValue& value) {
  auto not_exact = [&] { return refuse(message({spec.symbol, ": expected a whole number written exactly, got ", input_repr(value)})); };
  const JsonValue* j = json_of(value);
  const std::optional<std::int64_t> json_integer =
      j && j->is_number() ? json_number_int64(j->number_text()) : std::nullopt;
  std::int64_t n = 0;
  if (j && j->is_bool()) {
    return refuse(message({spec.symbol, ": expected a whole number, got ", j->as_bool() ? "True" : "False"}));
  } else if (input_value_kind(value) == InputValueKind::Int) {
    n = std::get<2>(value);
  } else if (const std::optional<std::string> plain = integer_text(value)) {
    auto read = read_integer_text(*plain);
    if (!read) return not_exact();
    n = *read;
  } else if (json_integer) {
    n = *json_integer;
  } else {
    auto x = coerce_number(value, spec.symbol);
    if (!x) return refuse(std::move(x.error()));
    if (std::trunc(*x) != *x || std::fabs(*x) > kLargestExactInteger) return not_exact();
    n = static_cast<std::int64_t>(*x);
  }
  const double as_float = static_cast<double>(n);
  if (spec.min && spec.min->value > as_float)
    return refuse(message({spec.symbol, ": must be at least ", spec.min->text, ", got ", num::num_format_sig(6, as_float)}));
  if (spec.max && as_float > spec.max->value)
    return refuse(message({spec.symbol, ": must be at most ", spec.max->text, ", got ", num::num_format_sig(6, as_float)}));
  return py::TypedInput(std::in_place_index<1>, n);
}

struct BooleanWord {
  std::string_view word;
  bool value;
};
constexpr std::array<BooleanWord, 6> kBooleanWords{{
    {"1", true}, {"yes", true}, {"true", true}, {"0", false}, {"no", false}, {"false", false},
}};

CoerceResult coerce_boolean(const InputSpec& spec, const InputValue& value) {
  if (const JsonValue* j = json_of(value); j && j->is_bool()) return py::TypedInput(std::in_place_index<3>, j->as_bool());
  const std::string word = unicode::unicode_to_lower(trim(input_text(value)));
  for (const BooleanWord& w : kBooleanWords)
    if (w.word == word) return py::TypedInput(std::in_place_index<3>, w.value);
  return refuse(message({spec.symbol, ": expected true or false, got ", input_repr(value)}));
}

struct TypeReader {
  std::string_view type;
  CoerceResult (*read)(const InputSpec&, const InputValue&);
};
constexpr std::array<TypeReader, 7> kTypeReaders{{
    {"text", coerce_text},
    {"choice", coerce_choice},
    {"integer", coerce_integer},
    {"boolean", coerce_boolean},
    {"vector", detail::coerce_vector},
    {"matrix", detail::coerce_matrix},
    {"edges", detail::coerce_edges},
}};

}  // namespace

CoerceResult coerce_input(const InputSpec& spec, const InputValue& value) {
  for (const TypeReader& reader : kTypeReaders)
    if (reader.type == spec.type) return reader.read(spec, value);
  return refuse(message({spec.symbol, ": unknown input type ", py::py_str_repr(spec.type)}));
}

}  // namespace qv::coerce
