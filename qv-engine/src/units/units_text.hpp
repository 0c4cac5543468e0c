// Text helpers shared by the unit reader and the exponent reader (internal to this module).
#pragma once

#include <string_view>

#include "unicode/unicode.hpp"

namespace qv::units {

// The text without the Unicode White_Space characters at either end.
inline std::string_view trim_white_space(std::string_view text) { return unicode::unicode_trim_white_space(text); }

}  // namespace qv::units
