// The collection builtins: min, max, sorted, sum, zip, enumerate, reversed, set, range and the
// in-place +=. Each materialises its iterable first, so it never sees a list change while it runs;
// zip, enumerate, reversed and range give new lists rather than iterators.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "py/records.hpp"

namespace qv::py {

// min(...) or max(...) without a key: one argument compares its elements, several compare the
// arguments themselves. Strict py_lt comparisons, so the first of equal candidates wins.
PyResult py_min_max(std::span<const Value> args, bool is_max);
// min(iterable, key=f) and max(iterable, key=f): each key computed once, just before it is compared.
PyResult py_min_max_key(const Value& iterable, const Value& key, bool is_max);

// A new List, stably sorted by py_cmp. A failing comparison does not stop the sort; the last
// such error is returned once the sort has finished.
PyResult py_sorted(const Value& iterable, bool reverse);
PyResult py_sorted_key(const Value& iterable, const Value& key, bool reverse);

// sum(iterable[, start]): integers exactly, floats with compensated summation, anything else
// through py_add (Fractions stay exact; texts, lists and tuples concatenate).
PyResult py_sum(const Value& iterable, const std::optional<Value>& start = std::nullopt);

// A List of Tuples as long as the shortest argument; no arguments give the empty List.
PyResult py_zip(std::span<const Value> args);
// A List of (index, element) Tuples; indices past the 64-bit range become BigInts.
PyResult py_enumerate(const Value& iterable, std::int64_t start = 0);
PyResult py_reversed(const Value& iterable);
// A Set of the first of equal elements (py_eq), in first-seen order.
PyResult py_set(const Value& iterable);
// The List of the Ints of range(start, stop, step).
PyResult py_range(std::int64_t start, std::int64_t stop, std::int64_t step = 1);

// left += right: a List left extended in place by a List or Tuple right (the same record is the
// result, so aliases see the new elements); any other pair is py_add(left, right).
PyResult py_iadd(const Value& left, const Value& right);

}  // namespace qv::py
