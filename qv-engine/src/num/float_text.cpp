// Number texts of doubles, laid out from the digits of num/decimal.hpp: the shortest digits for repr
// and JSON (which differ only in where scientific form starts and in the exponent's width), the
// rounded digits for the "g" presentation.
#include "num/float_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "num/decimal.hpp"

namespace qv::num {
namespace {

// Where the positional form gives way to the scientific one, for texts of the shortest digits.
struct ShortestLayout {
  int min_positional_exponent;
  int max_positional_exponent;
  int exponent_min_width;
};

constexpr ShortestLayout kReprLayout{-4, 15, 2};
constexpr ShortestLayout kJsonLayout{-5, 15, 1};

// Python's "g" switches to scientific form below this exponent whatever the precision.
constexpr int kFormatSigMinPositionalExponent = -4;
constexpr int kFormatSigExponentMinWidth = 2;

template <class Text>
void append_zeros(Text& out, int count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), '0');
}

// d1, then "." and the other digits when there are any, then "e", the exponent's sign (always
// written) and its magnitude padded with zeros to the minimum width.
template <class Text>
void append_scientific(Text& out, std::string_view digits, int exponent, int exponent_min_width) {
  out += digits.front();
  if (digits.size() > 1) {
    out += '.';
    out.append(digits.substr(1));
  }
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  char magnitude[8];
  const auto end = std::to_chars(magnitude, magnitude + sizeof magnitude, exponent < 0 ? -exponent : exponent).ptr;
  append_zeros(out, exponent_min_width - static_cast<int>(end - magnitude));
  out.append(magnitude, end);
}

// The digits placed around the point; a value with no fraction digits ends in `integral_suffix`
// (".0" for repr and JSON, which always show that the number is a float; nothing for "g").
template <class Text>
void append_positional(Text& out, std::string_view digits, int exponent, std::string_view integral_suffix) {
  const int count = static_cast<int>(digits.size());
  if (exponent < 0) {
    out.append(std::string_view("0."));
    append_zeros(out, -exponent - 1);
    out.append(digits);
    return;
  }
  const int integral = exponent + 1;
  if (integral < count) {
    out.append(digits.substr(0, static_cast<std::size_t>(integral)));
    out += '.';
    out.append(digits.substr(static_cast<std::size_t>(integral)));
  } else {
    out.append(digits);
    append_zeros(out, integral - count);
    out.append(integral_suffix);
  }
}

std::string_view non_finite_text(double x) {
  if (std::isnan(x)) return "nan";
  return x > 0.0 ? "inf" : "-inf";
}

// x finite and not zero.
FloatText shortest_text(double x, const ShortestLayout& layout) {
  const DecimalDigits decimal = num_decimal_shortest(std::fabs(x));
  FloatText out;
  if (std::signbit(x)) out += '-';
  if (decimal.exponent < layout.min_positional_exponent || decimal.exponent > layout.max_positional_exponent) {
    append_scientific(out, decimal.digits(), decimal.exponent, layout.exponent_min_width);
  } else {
    append_positional(out, decimal.digits(), decimal.exponent, ".0");
  }
  return out;
}

FloatText short_text(std::string_view text) {
  FloatText out;
  out.append(text);
  return out;
}

// The digits rounded to at most n (n at least 1), ties to the even digit, trailing zeros dropped; a
// carry out of the first digit raises the exponent.
void round_digits(std::string& digits, int& exponent, std::size_t n) {
  if (digits.size() > n) {
    const char next = digits[n];
    const bool beyond_half = digits.find_first_not_of('0', n + 1) != std::string::npos;
    const bool up = next > '5' || (next == '5' && (beyond_half || (digits[n - 1] - '0') % 2 == 1));
    digits.resize(n);
    std::size_t i = n;
    while (up && i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (up && i == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else if (up) {
      ++digits[i - 1];
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
}

}  // namespace

std::string num_format_shown(unsigned n, double x) {
  if (!std::isfinite(x) || x == 0.0 || std::fabs(x) >= std::numeric_limits<double>::min()) return num_format_sig(n, x);
  const DecimalDigits decimal = num_decimal_shortest(std::fabs(x));
  std::string digits(decimal.digits());
  int exponent = decimal.exponent;
  round_digits(digits, exponent, std::clamp(n, 1u, kFormatSigMax));
  std::string out;
  if (std::signbit(x)) out += '-';
  // Every subnormal lies below 1e-307, far under the point where "g" turns scientific.
  append_scientific(out, digits, exponent, kFormatSigExponentMinWidth);
  return out;
}

std::string num_float_repr(double x) {
  if (!std::isfinite(x)) return std::string(non_finite_text(x));
  if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";
  return std::string(shortest_text(x, kReprLayout).view());
}

FloatText num_json_float_chars(double x) {
  if (!std::isfinite(x)) return short_text(non_finite_text(x));
  // The output never holds "-0.0": a negative zero is written as the zero it equals.
  if (x == 0.0) return short_text("0.0");
  return shortest_text(x, kJsonLayout);
}

std::string num_json_float_text(double x) { return std::string(num_json_float_chars(x).view()); }

std::string num_format_sig(unsigned n, double x) {
  if (!std::isfinite(x)) return std::string(non_finite_text(x));
  const int precision = static_cast<int>(std::clamp(n, 1u, kFormatSigMax));
  std::string out;
  if (std::signbit(x)) out += '-';
  if (x == 0.0) {
    out += '0';
    return out;
  }
  const DecimalDigits decimal =
      num_decimal_rounded(std::fabs(x), std::min(static_cast<unsigned>(precision), kExactDigitsMax));
  std::string_view digits = decimal.digits();
  digits.remove_suffix(digits.size() - 1 - digits.find_last_not_of('0'));
  out.reserve(out.size() + digits.size() + 8);
  if (decimal.exponent < kFormatSigMinPositionalExponent || decimal.exponent >= precision) {
    append_scientific(out, digits, decimal.exponent, kFormatSigExponentMinWidth);
  } else {
    append_positional(out, digits, decimal.exponent, "");
  }
  return out;
}

}  // namespace qv::num
