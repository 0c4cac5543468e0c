// The text forms of Pattern and Match values, which py_repr and py_str print through the
// runtime's repr entries once pyre_install has run.
#pragma once

#include <string>

#include "py/value.hpp"

namespace qv::pyre {

// re.compile('<source>'): the pattern text as the caller passed it; the flags are never shown.
std::string pyre_pattern_repr(const py::Value& pattern);
// <re.Match object; span=(s, e), match='<text>'>, with s and e counted in code points.
std::string pyre_match_repr(const py::Value& match);

}  // namespace qv::pyre
