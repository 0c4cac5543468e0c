// The numeric builtins abs, int, float and complex, the attributes real and imag, and the
// white-space trimming that int() and the Fraction constructor share when they read a text.
#pragma once

#include <span>
#include <string_view>

#include "py/value.hpp"
#include "unicode/unicode.hpp"

namespace qv::py {

// abs(x): Bool, Int, BigInt, Float, Complex (a Float), Fraction and Mpf (a Float).
PyResult py_abs(const Value& x);

// int(x), with texts read in base 10 only (there is no base argument).
PyResult py_int(const Value& x);

// The Int or BigInt of x truncated toward zero; "an integer beyond 64 bits" for a NaN or an infinity.
PyResult int_from_float(double x);

// float(x): a Str through coerce_parse_float, every other kind through py_as_f64.
PyResult py_float(const Value& x);

// complex(re) or complex(re, im). Exactly two arguments give the second form; any other count
// reads the first alone, and no argument at all is refused like a non-number.
PyResult py_complex(std::span<const Value> args);

// The attributes x.real and x.imag of the real kinds and Complex.
PyResult py_real(const Value& x);
PyResult py_imag(const Value& x);

// `text` without leading and trailing white space as unicode_is_white_space defines it (Unicode
// White_Space, so U+001C to U+001F are kept).
// Bytes that are not well-formed UTF-8 are never trimmed.
inline std::string_view trim_white_space(std::string_view text) { return unicode::unicode_trim_white_space(text); }

}  // namespace qv::py
