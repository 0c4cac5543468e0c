// Item access x[k], item assignment x[k] = v, slices x[a:b:c] and len(x), with Python's rules for
// negative indices and slice bounds. Out-of-range indices fail with PyError::Index, which has no text.
#pragma once

#include <cstdint>
#include <optional>

#include "py/records.hpp"

namespace qv::py {

// A clone of the element (List, Tuple, Dict value), a new one-code-point Str, or a Match group.
PyResult py_getitem(const Value& container, const Value& key);

// Stores into a List (by index, in place) or a Dict (equal key replaced, else appended). The
// value is consumed in every case; on failure it is released and the container is unchanged.
PyResultOf<void> py_setitem(const Value& container, const Value& key, Value value);

// The bounds are the compiled code's integers, absent where the slice omits them. A Str gives a
// Str, a Tuple a Tuple, and every other iterable (List, Dict keys, Set) a new List.
PyResult py_slice(const Value& sequence, std::optional<std::int64_t> start, std::optional<std::int64_t> stop,
                  std::optional<std::int64_t> step);

// An Int: code points of a Str, elements of a List, Set or Tuple, entries of a Dict.
PyResult py_len(const Value& x);

}  // namespace qv::py
