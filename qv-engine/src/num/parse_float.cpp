// Python float literals: trimming of Unicode white space, the words inf, infinity and nan, the "_"
// rule, a strict syntax check, then std::from_chars for the correctly rounded value.
#include "num/parse_float.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <iterator>
#include <limits>
#include <string>

#include "unicode/unicode.hpp"

namespace qv::num {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `lower` is ASCII lower case; text matches it in any mixture of cases.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  return std::ranges::equal(text, lower, [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// Every "_" stands between two digits, so none is first, last or doubled.
bool underscores_valid(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '_') continue;
    if (i == 0 || i + 1 == text.size() || !is_digit(text[i - 1]) || !is_digit(text[i + 1])) return false;
  }
  return true;
}

// Exponent digits are added up only this far, which keeps the sums below from overflowing; the place
// of a literal's first digit still comes out on the right side of zero unless its mantissa alone is
// a terabyte long.
constexpr long long kExponentCap = 1'000'000'000'000;

// The outcome of checking a literal against the decimal syntax
//   digits ["." [digits]] | "." digits, then optionally ("e" | "E") ["+" | "-"] digits
// and, for a literal with a nonzero digit, the decimal exponent of its first nonzero digit: all that
// is needed to tell an overflow from an underflow.
struct LiteralShape {
  bool valid = false;
  bool nonzero = false;
  long long leading_exponent = 0;
};

LiteralShape scan_decimal_literal(std::string_view text) {
  LiteralShape shape;
  std::size_t i = 0;
  std::size_t mantissa_digits = 0;
  for (; i < text.size() && is_digit(text[i]); ++i, ++mantissa_digits) {
    if (shape.nonzero) {
      ++shape.leading_exponent;
    } else if (text[i] != '0') {
      shape.nonzero = true;
    }
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (long long place = -1; i < text.size() && is_digit(text[i]); ++i, ++mantissa_digits, --place) {
      if (!shape.nonzero && text[i] != '0') {
        shape.nonzero = true;
        shape.leading_exponent = place;
      }
    }
  }
  if (mantissa_digits == 0) return shape;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long exponent = 0;
    std::size_t exponent_digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i, ++exponent_digits) {
      exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
    }
    if (exponent_digits == 0) return shape;
    shape.leading_exponent += negative ? -exponent : exponent;
  }
  shape.valid = i == text.size();
  return shape;
}

}  // namespace

std::optional<double> coerce_parse_float(std::string_view text) {
  std::string_view rest = unicode::unicode_trim_white_space(text);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;

  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity")) {
    return negative ? -kInfinity : kInfinity;
  }
  // As in Python, the sign of "-nan" is dropped: every NaN read from text is the positive quiet NaN.
  if (equals_ignoring_case(rest, "nan")) return std::numeric_limits<double>::quiet_NaN();

  std::string without_underscores;
  std::string_view literal = rest;
  if (rest.find('_') != std::string_view::npos) {
    if (!underscores_valid(rest)) return std::nullopt;
    without_underscores.reserve(rest.size());
    std::ranges::copy_if(rest, std::back_inserter(without_underscores), [](char c) { return c != '_'; });
    literal = without_underscores;
  }

  const LiteralShape shape = scan_decimal_literal(literal);
  if (!shape.valid) return std::nullopt;

  double value = 0.0;
  const char* const end = literal.data() + literal.size();
  const auto result = std::from_chars(literal.data(), end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars reports a value beyond the range and leaves `value` alone; such a literal either
    // rounds past the largest double or rounds to zero, and the place of its first nonzero digit
    // says which.
    value = shape.nonzero && shape.leading_exponent > 0 ? kInfinity : 0.0;
  } else if (result.ec != std::errc{}) {
    return std::nullopt;
  }
  assert(result.ptr == end);
  return negative ? -value : value;
}

}  // namespace qv::num
