// The two text forms of every value, with Python's meaning: py_repr shows what a value is,
// py_str is the form for reading. Both always succeed. Also the pieces they share with the
// f-string field text and the JSON bridge: big-integer text under the digit limit, complex parts.
#pragma once

#include <gmp.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "py/value.hpp"

namespace qv::py {

std::string py_repr(const Value& v);
std::string py_str(const Value& v);
// Python's repr of a text: quoted, with its escapes.
std::string py_str_repr(std::string_view text);

// Python's default limit on integer-to-text conversion, in digits, the sign not counted.
inline constexpr std::size_t kIntMaxStrDigits = 4300;
inline constexpr std::string_view kIntDigitLimitMessage =
    "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to "
    "increase the limit";

// The decimal text of an integer, or a PyErrorKind::Value error with kIntDigitLimitMessage when it
// has more than kIntMaxStrDigits digits. Numbers far over the limit are refused by their bit length,
// without being converted.
PyResultOf<std::string> bigint_decimal_text(mpz_srcptr z);

// The repr of each element, in order.
std::vector<std::string> repr_elements(std::span<const Value> items);

// One part of a complex number: "nan", "inf", "-inf", or the float's repr without a trailing ".0".
std::string complex_part_text(double x);

// The text of an f-string field with no format spec ({x}): py_str, except that a big integer over
// the digit limit fails as Python's format does instead of printing its "<int of N bits>" form.
PyResultOf<std::string> pyfmt_format_plain(const Value& v);

}  // namespace qv::py
