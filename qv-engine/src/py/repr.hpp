// The two text forms of every value, with Python's meaning: py_repr shows what a value is,
// py_str is the form for reading. Both always succeed.
#pragma once

#include <string>
#include <string_view>

#include "py/value.hpp"

namespace qv::py {

std::string py_repr(const Value& v);
std::string py_str(const Value& v);
// Python's repr of a text: quoted, with its escapes.
std::string py_str_repr(std::string_view text);

}  // namespace qv::py
