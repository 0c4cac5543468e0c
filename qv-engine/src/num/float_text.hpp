// The texts of a double: Python's repr, Python's "g" presentation to n significant digits, and the
// number text of a float in JSON output. All three are pure and never fail.
#pragma once

#include <string>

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

// The number text of a finite float in JSON output: the shortest round-trip digits, positional from
// 1e-5 up to below 1e16, else scientific with the exponent's digits only (1e-6, 1e+16); negative zero
// is written as 0.0. A NaN or an infinity, which JSON output writes as null before it gets here, is
// given its repr text.
std::string num_json_float_text(double x);

}  // namespace qv::num
