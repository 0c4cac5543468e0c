// The texts of a double: Python's repr, Python's "g" presentation to n significant digits, and the
// number text of a float in JSON output. All three are pure and never fail.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace qv::num {

// Python's repr of a float: the shortest text that reads back as x; positional from 1e-4 up to
// below 1e16, else scientific with an exponent of at least two digits (1e-05, 1e+16). "nan" for a NaN
// of either sign, "inf", "-inf", "-0.0".
std::string num_float_repr(double x);

// The largest significant-digit count that num_format_sig distinguishes; larger counts give the same
// text as this one.
inline constexpr unsigned kFormatSigMax = 65536;

// Python's format(x, ".{n}g"): x correctly rounded to n significant digits (ties to even), scientific
// when the rounded exponent is below -4 or at least n, trailing zeros and a bare point removed;
// negative zero is "-0". n = 0 is taken as 1, as Python does for "g". An n above kFormatSigMax is
// taken as kFormatSigMax, which changes nothing: beyond 767 digits every double is written exactly,
// so the text is the same as Python's for any n.
std::string num_format_sig(unsigned n, double x);

// A number as a reader is shown it: num_format_sig(n, x), except that a subnormal x is written from
// its shortest decimal, rounded to n digits when it has more. A subnormal carries fewer digits than
// n, so its exact binary value rounded to n digits names digits nobody typed: a typed 1e-320 is the
// double 9.99988671826831e-321, which six digits would write as 9.99989e-321.
std::string num_format_shown(unsigned n, double x);

// The number text of a finite float in JSON output: the shortest round-trip digits, positional from
// 1e-5 up to below 1e16, else scientific with the exponent's digits only (1e-6, 1e+16); negative zero
// is written as 0.0. A NaN or an infinity, which JSON output writes as null before it gets here, is
// given its repr text.
std::string num_json_float_text(double x);

// A text of the shortest digits held in place, without an allocation: at most a sign, 17 digits, the
// point and "e-308" (25 bytes), or a sign, "0.0000" and 17 digits (24). The appends are those of
// std::string that the layouts use.
class FloatText {
 public:
  void operator+=(char c) { text_[size_++] = c; }
  void append(std::string_view part) {
    std::memcpy(text_.data() + size_, part.data(), part.size());
    size_ += part.size();
  }
  void append(const char* first, const char* last) { append(std::string_view(first, last)); }
  void append(std::size_t count, char c) {
    std::memset(text_.data() + size_, c, count);
    size_ += count;
  }
  std::string_view view() const { return {text_.data(), size_}; }

 private:
  std::array<char, 32> text_;
  std::size_t size_ = 0;
};

// num_json_float_text's text without a std::string, for a caller that copies it at once (a JSON
// value keeps a number's text of up to 22 bytes inline).
FloatText num_json_float_chars(double x);

}  // namespace qv::num
