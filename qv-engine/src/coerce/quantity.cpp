// Reading a number followed by an optional unit text, and the refusal message for such an input.
#include "coerce/quantity.hpp"

#include <algorithm>

#include "coerce/coerce_internal.hpp"
#include "num/parse_float.hpp"
#include "unicode/unicode.hpp"

namespace qv::coerce {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns i unchanged when no digit stands there, so callers detect an empty run by comparing the
// result with where they started. An i equal to the size is fine.
std::size_t skip_digits(std::string_view t, std::size_t i) {
  while (i < t.size() && is_digit(t[i])) ++i;
  return i;
}

// The byte length of the decimal number (sign included) that t starts with, or 0.
std::size_t number_length(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const std::size_t integer_end = skip_digits(t, i);
  bool has_digits = integer_end > i;
  i = integer_end;
  if (i < t.size() && t[i] == '.') {
    const std::size_t fraction_end = skip_digits(t, i + 1);
    // A leading point needs a digit after it; after digits a bare point still belongs to the number.
    if (has_digits || fraction_end > i + 1) {
      has_digits = has_digits || fraction_end > i + 1;
      i = fraction_end;
    }
  }
  // A lone sign, "." or "-." ends here: i may have moved past the sign, but without a digit the
  // length must be 0.
  if (!has_digits) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    const std::size_t exponent_end = skip_digits(t, j);
    // i moves only when the exponent has digits, so in "3eV" the length stays 1 and "eV" is left
    // as the unit, while "2e3kPa" gives 3.
    if (exponent_end > j) i = exponent_end;
  }
  return i;
}

// Steps by whole code points, since a blank may take several bytes in UTF-8; the result still
// views the caller's text.
std::string_view skip_leading_white_space(std::string_view t) {
  while (!t.empty()) {
    const unicode::CodePoint c = unicode::unicode_decode(t);
    if (!unicode::unicode_is_white_space(c.value)) break;
    t.remove_prefix(c.length);
  }
  return t;
}

}  // namespace

std::optional<Quantity> engine_read_quantity(const InputValue& value, std::string_view kind_unit) {
  switch (input_value_kind(value)) {
    case InputValueKind::Int: return Quantity{static_cast<double>(std::get<2>(value)), std::string(kind_unit)};
    case InputValueKind::Float: return Quantity{std::get<3>(value), std::string(kind_unit)};
    case InputValueKind::Json: return std::nullopt;
    case InputValueKind::Text: break;
  }
  const std::string_view t = skip_leading_white_space(std::get<1>(value));
  const std::size_t length = number_length(t);
  if (length == 0) return std::nullopt;
  // Only the measured prefix is parsed, as the unit behind it is not part of the float syntax. For
  // "-2.5e3 kPa" that is the first 6 bytes.
  auto number = num::coerce_parse_float(t.substr(0, length));
  if (!number) return std::nullopt;
  const std::string_view unit = detail::trim(t.substr(length));
  // The unit is copied, so the Quantity does not depend on the lifetime of value or kind_unit.
  return Quantity{*number, std::string(unit.empty() ? kind_unit : unit)};
}

std::string quantity_refusal_message(std::string_view name, const InputValue& value, std::string_view kind_name,
                                     std::string_view kind_unit) {
  // A copy, because the replacement works in place and kind_name is a read-only view.
  std::string kind_words(kind_name);
  std::ranges::replace(kind_words, '_', ' ');
  return detail::message({"cannot read ", name, "=", input_repr(value), ": give a number and a unit of ", kind_words,
                          " (e.g. '3 ", kind_unit, "')."});
}

}  // namespace qv::coerce
