// Ordering and comparison operators: < and <= (counted), the three-way order that sorting uses,
// identity and membership.
#pragma once

#include "py/convert.hpp"

namespace qv::py {

// Less, Equal or Greater; an unordered pair is an error.
PyResultOf<Ordering> py_cmp(const Value& a, const Value& b);
PyResultOf<bool> py_lt(const Value& a, const Value& b);
PyResultOf<bool> py_le(const Value& a, const Value& b);
bool py_is(const Value& a, const Value& b);
PyResultOf<bool> py_contains(const Value& container, const Value& item);
bool set_is_subset(const Value& a, const Value& b);

}  // namespace qv::py
