// The reader of Python's float literals, for float() of a text and for numbers typed by the user.
#pragma once

#include <optional>
#include <string_view>

namespace qv::num {

// The double that a UTF-8 text spells as a Python float literal, or nothing when it is not one.
// Unicode White_Space is trimmed at both ends; one sign; "inf", "infinity" and "nan" in any case
// ("-nan" is the positive quiet NaN, as in Python); ASCII decimal digits with an optional point and
// exponent, "_" only between two digits. The value is correctly rounded; beyond the range it is an
// infinity or a zero of the text's sign, never a failure. Unlike Python, digits of other scripts
// are refused.
std::optional<double> coerce_parse_float(std::string_view text);

}  // namespace qv::num
