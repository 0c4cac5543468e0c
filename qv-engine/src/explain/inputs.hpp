// A vector or matrix input as the value it was read as, for the texts that repeat the inputs
// (explanations, the inputs note of a figure): a typed "3, 0" or "1 2\n3 4" is shown as [3, 0] or
// [[1, 2], [3, 4]], never with the user's separators or line breaks.
#pragma once

#include <optional>
#include <string_view>

#include "coerce/input_value.hpp"
#include "json/json.hpp"

namespace qv::explain {

// The input read by its declared type ("vector" or "matrix") as the engine reads it, as a JSON list
// of numbers (a list of such lists for a matrix); none for any other type, for a value that does not
// read, or for one with an entry that is not finite, so that the caller keeps the value as given.
std::optional<json::JsonValue> explain_read_input(std::string_view type, const coerce::InputValue& value);

}  // namespace qv::explain
