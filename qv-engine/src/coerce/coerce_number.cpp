// The readers shared by every list type: one finite number (coerce_number), the items of a JSON
// list or object (coerce_json_row) and the number tokens of a text (split_number_tokens). The plain
// decimals lists are made of have a word-at-a-time reading that gives what the general one gives.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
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

constexpr std::uint64_t kLargestExactInteger = std::uint64_t{1} << 53;
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of a plain decimal read one character at a time; see plain_decimal.
std::optional<double> plain_decimal_by_character(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  std::uint64_t n = 0;
  std::size_t digits = 0;
  std::size_t places = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (n > kLargestExactInteger) return std::nullopt;  // 2^53 * 10 stays far inside 64 bits, so this is exact
    ++digits;
    if (point) ++places;
  }
  if (digits == 0 || places >= std::size(kPowersOfTen)) return std::nullopt;
  const double value = static_cast<double>(n) / kPowersOfTen[places];
  return negative ? -value : value;
}

// Whether all eight bytes of a word are ASCII digits: only a byte from 0x30 to 0x39 keeps a high
// nibble of 3 both as it is and with 6 added (a sum that carries out of its byte fails the first).
bool eight_digits(std::uint64_t word) {
  return ((word & 0xF0F0'F0F0'F0F0'F0F0) | (((word + 0x0606'0606'0606'0606) & 0xF0F0'F0F0'F0F0'F0F0) >> 4)) ==
         0x3333'3333'3333'3333;
}
// The value of eight ASCII digits of a little-endian word read in text order (the lowest byte is the
// first digit): neighbouring digits are paired, the pairs paired, then the fours, in three
// multiplications.
std::uint64_t eight_digits_value(std::uint64_t word) {
  word -= 0x3030'3030'3030'3030;
  word = word * 10 + (word >> 8);
  return (((word & 0x0000'00FF'0000'00FF) * (100 + (std::uint64_t{1000000} << 32))) +
          (((word >> 16) & 0x0000'00FF'0000'00FF) * (1 + (std::uint64_t{10000} << 32)))) >>
         32;
}

// Appends the digits of `text` to n (n * 10^size + their value) when every byte is an ASCII
// digit; false otherwise. The caller keeps the result below 10^19, so nothing overflows.
bool append_digits(std::string_view text, std::uint64_t& n) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; text.size() - i >= 8; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + i, 8);
      if (!eight_digits(word)) return false;
      n = n * 100'000'000 + eight_digits_value(word);
    }
  }
  for (; i < text.size(); ++i) {
    const auto d = static_cast<unsigned>(text[i] - '0');
    if (d > 9) return false;
    n = n * 10 + d;
  }
  return true;
}

}  // namespace

namespace detail {

// The value of a plain decimal, [+-] digits [. digits] with at least one digit, when its digits
// read as an integer n <= 2^53 with k <= 22 of them after the point: n and 10^k are then doubles and
// one IEEE division rounds n / 10^k once, to nearest, the correctly rounded value Python's float
// syntax reads (the classic fast path of decimal reading). None for any other text, which takes
// the full reading. A text of at most 19 digits (every number typed with up to 15 digits, the
// longest lists' entries) is read eight digits at a time: its integer stays below 10^19, so it
// cannot overflow and passes 2^53 exactly when the character reading would have stopped there,
// since the integer only grows as digits are appended. Longer texts, which may begin with any
// number of zeros, are read a character at a time.
std::optional<double> plain_decimal(std::string_view text) {
  constexpr std::size_t kDigitsWithoutOverflow = 19;
  std::string_view unsigned_part = text;
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) unsigned_part.remove_prefix(1);
  if (unsigned_part.size() > kDigitsWithoutOverflow) return plain_decimal_by_character(text);
  // A short search for the point inline: the library's search is a call, as long as the reading.
  const auto point = static_cast<std::size_t>(std::ranges::find(unsigned_part, '.') - unsigned_part.begin());
  const std::string_view whole = unsigned_part.substr(0, point);
  const std::string_view fraction = point == unsigned_part.size() ? std::string_view() : unsigned_part.substr(point + 1);
  std::uint64_t n = 0;
  if (whole.size() + fraction.size() == 0 || !append_digits(whole, n) || !append_digits(fraction, n) ||
      n > kLargestExactInteger)
    return std::nullopt;
  const double value = static_cast<double>(n) / kPowersOfTen[fraction.size()];
  return negative ? -value : value;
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

namespace detail {

InputRef json_item_ref(const JsonValue& item) {
  using Data = InputRef::Data;
  if (item.is_number()) {
    if (auto n = json_number_int64(item.number_text())) return InputRef(Data(std::in_place_index<2>, *n));
    const double x = json_number_finite(item.number_text()).value_or(std::numeric_limits<double>::quiet_NaN());
    return InputRef(Data(std::in_place_index<3>, x));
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
