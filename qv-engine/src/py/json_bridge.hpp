// Where the runtime meets the answering engine: a capability's typed inputs become Values, and a
// procedure's output Values become JSON. Neither direction fails.
#pragma once

#include <span>
#include <vector>

#include "json/json.hpp"
#include "py/typed_input.hpp"
#include "py/value.hpp"

namespace qv::py {

// A new Value owning fresh records only: two inputs never share a list or a text.
Value py_from_input(const TypedInput& input);

// What JSON cannot express becomes null (non-finite floats, integers over the digit limit,
// functions, patterns, matches, a container met again inside itself) or text (symbolic values that
// are not numbers). Dict keys become py_str of the key; keys with the same text keep the first
// one's place and the last one's value.
json::JsonValue py_to_json(const Value& v);
std::vector<json::JsonValue> py_to_json_items(std::span<const Value> items);

}  // namespace qv::py
