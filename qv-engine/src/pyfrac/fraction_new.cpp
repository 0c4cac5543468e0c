// Fraction(a, b), Fraction(x) and the reading of fraction texts ("n/d" and decimals with an
// exponent). The text syntax is stricter than Python's: no white space around "/", no "_", no sign
// after the leading one, and a bound on the decimal exponent.
#include "pyfrac/fraction_new.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "py/convert.hpp"
#include "py/numeric_builtins.hpp"
#include "py/repr.hpp"

namespace qv::pyfrac {
namespace {

using py::Mpz;
using py::PyResult;
using py::Rational;
using py::Value;
using py::ValueKind;

// A text may ask for 10^k with |k| at most this: about 332,000 bits, however short the text.
constexpr std::int64_t kMaxDecimalExponent = 100000;

bool all_digits(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal integer from ASCII digits (leading zeros allowed, empty reads as 0).
Mpz mpz_from_digits(std::string_view digits) {
  Mpz z;
  if (!digits.empty()) mpz_set_str(z.get(), std::string(digits).c_str(), 10);
  return z;
}

Mpz power_of_ten(std::int64_t k) {
  Mpz p;
  mpz_ui_pow_ui(p.get(), 10, static_cast<unsigned long>(k));
  return p;
}

// The optional-sign exponent digits after "e", when they spell a signed 64-bit integer.
std::optional<std::int64_t> read_exponent(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !all_digits(digits)) return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);  // from_chars takes a '-' but not a '+'
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The unsigned part of a text: "n/d", or digits with an optional point and exponent. nullopt
// means an invalid literal; the other failures are returned as errors.
py::PyResultOf<std::optional<Rational>> read_unsigned(std::string_view r) {
  using Read = py::PyResultOf<std::optional<Rational>>;
  if (const std::size_t slash = r.find('/'); slash != std::string_view::npos) {
    const std::string_view n = r.substr(0, slash);
    const std::string_view d = r.substr(slash + 1);
    if (n.empty() || d.empty() || !all_digits(n) || !all_digits(d)) return Read(std::nullopt);
    const Mpz denominator = mpz_from_digits(d);
    if (denominator.sign() == 0) return std::unexpected(py::zero_division_error());
    return Rational::from_parts(mpz_from_digits(n).get(), denominator.get());
  }

  std::string_view mantissa = r;
  std::int64_t exponent = 0;
  if (const std::size_t e = r.find_first_of("eE"); e != std::string_view::npos) {
    mantissa = r.substr(0, e);
    const std::optional<std::int64_t> read = read_exponent(r.substr(e + 1));
    if (!read) return Read(std::nullopt);
    exponent = *read;
  }
  const std::size_t point = mantissa.find('.');
  const std::string_view integer_digits = mantissa.substr(0, point);
  const std::string_view fraction_digits =
      point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  if (integer_digits.empty() && fraction_digits.empty()) return Read(std::nullopt);
  if (!all_digits(integer_digits) || !all_digits(fraction_digits)) return Read(std::nullopt);

  // k is checked before any digit is converted, so '0.' with 100,001 zeros fails although it is 0.
  std::int64_t k = 0;
  if (__builtin_sub_overflow(exponent, static_cast<std::int64_t>(fraction_digits.size()), &k) ||
      k < -kMaxDecimalExponent || k > kMaxDecimalExponent) {
    return std::unexpected(py::unsupported_error("a decimal exponent beyond 100000"));
  }
  std::string digits;
  digits.reserve(integer_digits.size() + fraction_digits.size());
  digits.append(integer_digits).append(fraction_digits);
  Mpz c = mpz_from_digits(digits);
  if (k < 0) return Rational::from_parts(c.get(), power_of_ten(-k).get());
  if (k > 0 && c.sign() != 0) mpz_mul(c.get(), c.get(), power_of_ten(k).get());
  return Rational::from_mpz(c.get());
}

PyResult fraction_from_text(std::string_view text) {
  std::string_view r = py::trim_white_space(text);
  const bool negative = !r.empty() && r.front() == '-';
  if (!r.empty() && (r.front() == '+' || r.front() == '-')) r.remove_prefix(1);
  py::PyResultOf<std::optional<Rational>> read = read_unsigned(r);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::unexpected(py::value_error("Invalid literal for Fraction: " + py::py_str_repr(text)));
  return py::make_fraction(negative ? -**read : std::move(**read));
}

PyResult fraction_from_two(const Value& a, const Value& b) {
  const std::optional<Rational> numerator = py::py_as_exact(a);
  if (!numerator) return std::unexpected(py::unsupported_operand("Fraction"));
  const std::optional<Rational> denominator = py::py_as_exact(b);
  if (!denominator) return std::unexpected(py::unsupported_operand("Fraction"));
  if (denominator->is_zero()) return std::unexpected(py::zero_division_error());
  return py::make_fraction(*numerator / *denominator);
}

PyResult fraction_from_one(const Value& x) {
  switch (x.kind()) {
    case ValueKind::Float: {
      py::PyResultOf<Rational> exact = py::float_as_ratio(x.float_value());
      if (!exact) return std::unexpected(std::move(exact.error()));
      return py::make_fraction(std::move(*exact));
    }
    case ValueKind::Str: return fraction_from_text(py::str_view(x));
    default:
      if (std::optional<Rational> exact = py::py_as_exact(x)) return py::make_fraction(std::move(*exact));
      return std::unexpected(py::type_error("argument should be a string or a Rational instance"));
  }
}

}  // namespace

PyResult pyfrac_new(std::span<const Value> args) {
  if (args.empty()) return py::make_fraction(Rational());
  if (args.size() == 2) return fraction_from_two(args[0], args[1]);
  return fraction_from_one(args[0]);
}

}  // namespace qv::pyfrac
