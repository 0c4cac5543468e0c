// Decimal digits of a double through std::to_chars in scientific form, whose shortest and precision
// modes are both correctly rounded; the conversion text is taken apart in place.
#include "num/decimal.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

namespace qv::num {
namespace {

// Turns the text "d[.ddd]e(+|-)xx" that to_chars left at the start of out.text into the bare digits
// and the exponent; the point is squeezed out so that the digits stay where they are.
void split_scientific(DecimalDigits& out, const char* end) {
  char* const begin = out.text.data();
  const char* e = static_cast<const char*>(std::memchr(begin, 'e', static_cast<std::size_t>(end - begin)));
  assert(e != nullptr && e + 2 < end);
  int exponent = 0;
  std::from_chars(e + 2, end, exponent);
  out.exponent = e[1] == '-' ? -exponent : exponent;
  const auto mantissa = static_cast<unsigned>(e - begin);
  if (mantissa > 1) {
    assert(begin[1] == '.');
    std::memmove(begin + 1, begin + 2, mantissa - 2);
    out.count = mantissa - 1;
  } else {
    out.count = 1;
  }
}

}  // namespace

DecimalDigits num_decimal_shortest(double magnitude) {
  assert(std::isfinite(magnitude) && magnitude > 0.0);
  DecimalDigits out;
  char* const first = out.text.data();
  const auto result = std::to_chars(first, first + out.text.size(), magnitude, std::chars_format::scientific);
  assert(result.ec == std::errc{});
  split_scientific(out, result.ptr);
  return out;
}

DecimalDigits num_decimal_rounded(double magnitude, unsigned n) {
  assert(std::isfinite(magnitude) && magnitude > 0.0);
  assert(n >= 1 && n <= kExactDigitsMax);
  DecimalDigits out;
  char* const first = out.text.data();
  const auto result = std::to_chars(first, first + out.text.size(), magnitude, std::chars_format::scientific,
                                    static_cast<int>(n) - 1);
  assert(result.ec == std::errc{});
  split_scientific(out, result.ptr);
  return out;
}

}  // namespace qv::num
